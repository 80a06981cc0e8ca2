// The activation helpers: buttons that show, hide and reset scene objects, one set offered only
// while a bike is in its zone.

#include <gtest/gtest.h>

#include "platform/physics/Physics.h"
#include "world/AtivarComBotaoTrigger.h"
#include "world/AtivarDesativarComBotao.h"
#include "world/tests/WorldKit.h"

namespace motorua::test {
namespace {

// Loads small JSON scenes whose HUD has two buttons, A and B, wires them to an activation helper
// and checks what presses and trigger zones change. open() builds the world and runs one frame, so
// the helpers have started and logged their errors before a test looks. press() then invokes a
// button's click event and runs another frame, and shown() and interactable() read the outcome. A
// test therefore opens its scene first, as every other helper uses that world.
std::string button(const std::string& name) {
  return R"({"name": ")" + name +
         R"(", "components": [{"type": "RectTransform"}, {"type": "Image"}, {"type": "Button"}]})";
}

class Helpers : public ::testing::Test {
 protected:
  ContentDir dir;
  std::unique_ptr<World> world;
  // The text must be one or more JSON objects separated by commas, since it is joined on after the
  // HUD object. The HUD comes first and the helpers refer to its buttons by path.
  void open(const std::string& objects) {
    world = sceneWorld(dir, "Helpers",
                       R"({"name": "Hud", "components": [{"type": "Canvas"}],
      "children": [)" + button("A") +
                           "," + button("B") + "]},\n" + objects);
    world->frame();
  }
  // Invokes the listeners directly, without looking at whether the button is visible or
  // interactable, so a test can press a button that a player could not.
  void press(const char* name) {
    Button& b = *object(*world, std::string("Hud/") + name).getComponent<Button>();
    b.onClick.invoke(*world, &b);
    world->frame();
  }
  bool shown(const char* path) { return object(*world, path).activeSelf(); }
  bool interactable(const char* name) {
    return object(*world, std::string("Hud/") + name).getComponent<Button>()->interactable;
  }
};

// The parameter is whether the object starts active.
class ToggleTable : public Helpers, public ::testing::WithParamInterface<bool> {};

// The helper goes by its own record of presses, not by the object's state: an object that starts
// shown goes shown, shown, hidden, shown, so its first press changes nothing visible.
TEST_P(ToggleTable, TheFirstPressAlwaysShowsTheObjectAndTheSecondHidesIt) {
  open(std::string(R"({"name": "Caixa", "active": )") + (GetParam() ? "true" : "false") + R"(},
    {"name": "Ajudante", "components": [{"type": "ActivateObject", "objectToActivate": "Caixa",
      "button": "Hud/A"}]})");
  press("A");
  EXPECT_TRUE(shown("Caixa"));
  press("A");
  EXPECT_FALSE(shown("Caixa"));
  press("A");
  EXPECT_TRUE(shown("Caixa"));
}

INSTANTIATE_TEST_SUITE_P(Helpers, ToggleTable, ::testing::Bool());

// Hiding and showing each leave only the opposite button usable. The position to return to is the
// one the object had at the start, not the one it had when hidden.
TEST_F(Helpers, AnObjectShownAgainIsBackWhereItStartedWithTheButtonsSwapped) {
  open(R"({"name": "Cones", "position": [10, 0, 10]},
    {"name": "Ajudante", "components": [{"type": "AtivarDesativarComBotao",
      "objetoParaAtivarDesativar": "Cones", "botaoAtivar": "Hud/A", "botaoDesativar": "Hud/B"}]})");
  // Moved after open() has run the first frame, so returning to (10, 0, 10) proves that the helper
  // had stored the place by then.
  object(*world, "Cones").transform().setPosition({50, 3, 50});
  EXPECT_TRUE(interactable("A")) << "as the scene set them until a press";
  press("B");
  EXPECT_FALSE(shown("Cones"));
  EXPECT_TRUE(interactable("A"));
  EXPECT_FALSE(interactable("B"));
  EXPECT_TRUE(world->log().contains("Objeto desativado", LogLevel::Info));
  press("A");
  EXPECT_TRUE(shown("Cones"));
  EXPECT_TRUE(near(object(*world, "Cones").transform().position(), {10, 0, 10}, 1e-5f));
  EXPECT_FALSE(interactable("A"));
  EXPECT_TRUE(interactable("B"));
  EXPECT_TRUE(
      world->log().contains("Objeto ativado e posicionado na posição inicial", LogLevel::Info));
}

// One missing reference turns the whole helper off, even though both buttons are set. In the test
// above a press on B made B uninteractable; here it must stay interactable.
TEST_F(Helpers, WithoutItsObjectTheResetSetSaysSoAndListensToNothing) {
  open(R"({"name": "Ajudante", "components": [{"type": "AtivarDesativarComBotao",
      "botaoAtivar": "Hud/A", "botaoDesativar": "Hud/B"}]})");
  EXPECT_TRUE(
      world->log().contains("Objeto ou botões não atribuídos no Inspector!", LogLevel::Error));
  press("B");
  EXPECT_TRUE(interactable("B")) << "no listener changed it";
}

// A trigger zone 8 m across at (0, 1.5, 30) offering A (show the ramp) and B (hide the cones).
constexpr const char* kZone = R"(
  {"name": "Rampa", "active": false}, {"name": "Cones"},
  {"name": "Zona", "position": [0, 1.5, 30], "components": [
    {"type": "BoxCollider", "isTrigger": true, "size": [8, 3, 8]},
    {"type": "AtivarComBotaoTrigger", "objetoParaAtivar": "Rampa", "objetoParaDesativar": "Cones",
     "botaoAtivar": "Hud/A", "botaoDesativar": "Hud/B"}]},
  {"name": "MotoA", "tag": "Moto", "position": [0, 0.6, 0], "components": [
    {"type": "Rigidbody", "isKinematic": true}, {"type": "BoxCollider", "size": [0.6, 1.2, 2]}]},
  {"name": "MotoB", "tag": "Moto", "position": [5, 0.6, 0], "components": [
    {"type": "Rigidbody", "isKinematic": true}, {"type": "BoxCollider", "size": [0.6, 1.2, 2]}]},
  {"name": "Caixa", "position": [-5, 0.6, 0], "components": [
    {"type": "Rigidbody", "isKinematic": true}, {"type": "BoxCollider", "size": [1, 1, 1]}]})";

// The zone spans x from -4 to 4 and z from 26 to 34, so each move either lands well inside or goes
// back to z = 0. Inside, the three bodies stand at x = -1, 1 and 2 and do not overlap, so the
// zone's trigger is the only contact that matters.
TEST_F(Helpers, TheZoneOffersItsButtonsWhileABikeIsInsideAndTheFirstToLeaveHidesThem) {
  open(kZone);
  // Setting the position alone reports nothing; the four frames let physics step and deliver the
  // enter or exit.
  auto move = [&](const char* name, Vec3 at) {
    object(*world, name).transform().setPosition(at);
    world->runFrames(4);
  };
  auto offered = [&] { return shown("Hud/A") && shown("Hud/B"); };
  EXPECT_FALSE(shown("Hud/A"));
  EXPECT_FALSE(shown("Hud/B"));
  // The box has a body and a collider like the bikes but not the "Moto" tag, which is what the
  // zone goes by.
  move("Caixa", {-1, 0.6f, 30});
  EXPECT_FALSE(offered()) << "not a bike";
  move("MotoA", {1, 0.6f, 30});
  EXPECT_TRUE(offered());
  move("MotoB", {2, 0.6f, 31});
  // A leaves while B stays. Any bike's exit clears the offer, and B, already inside, causes no new
  // entry to bring it back.
  move("MotoA", {0, 0.6f, 0});
  EXPECT_FALSE(shown("Hud/A")) << "one flag, not a count: B is still inside";
  EXPECT_FALSE(shown("Hud/B"));
  move("MotoA", {1, 0.6f, 30});
  ASSERT_TRUE(offered()) << "again at the next entry";
  press("A");
  EXPECT_TRUE(shown("Rampa"));
  press("B");
  EXPECT_FALSE(shown("Cones"));
}

// Each button is checked by itself at the start: the missing one is named in an error, and the
// other is still hidden as usual.
TEST_F(Helpers, AZoneMissingItsButtonsSaysWhichAtStart) {
  open(R"({"name": "Zona", "components": [{"type": "BoxCollider", "isTrigger": true},
    {"type": "AtivarComBotaoTrigger", "botaoDesativar": "Hud/B"}]})");
  EXPECT_TRUE(
      world->log().contains("Botão de Ativar não atribuído no Inspector!", LogLevel::Error));
  EXPECT_FALSE(world->log().contains("Botão de Desativar não atribuído", LogLevel::Error));
  EXPECT_FALSE(shown("Hud/B")) << "the one that is set still hides until a bike comes";
}

}  // namespace
}  // namespace motorua::test
