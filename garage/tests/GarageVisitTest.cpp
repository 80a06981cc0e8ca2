// The garage visit on the test ride: the enter button's rule, what entering and leaving do to
// the bike, the HUD and the camera, the menus and the colour editor; and what other players
// see while someone is in the garage.

#include "garage/OficinaController.h"
#include "garage/OficinaDropdownController.h"
#include "garage/OficinaMenu.h"
#include "garage/OficinaSystem.h"
#include "garage/PieceHolder.h"
#include "garage/tests/GarageKit.h"
#include "platform/physics/Physics.h"
#include "platform/ui/ColorPicker.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Ui.h"
#include "rider/MotoStatus.h"
#include "testkit/game/GameKit.h"

namespace motorua::test {
namespace {

class GarageVisit : public ::testing::Test {
 protected:
  GameDevice d{gameSetup("TestRide", false)};
  World& w = *d.world;
  Ui& ui = w.systemOrAdd<Ui>();
  GameObject* bike = nullptr;

  void SetUp() override {
    ASSERT_TRUE(
        runUntil([&] { return bool(OficinaController::Owner(w)); }, 120, [&] { w.frame(); }));
    bike = &OficinaController::Owner(w)->gameObject();
    w.frame();
  }
  OficinaSystem& garage() { return *OficinaSystem::Instance(w); }
  Vec3 spot() { return garage().oficinaPlace->transform().position(); }
  MotoStatus& status() { return *bike->getComponent<MotoStatus>(); }
  void click(const std::string& path) {
    ASSERT_TRUE(ui.click(path).ok()) << path;
    w.frame();
    w.frame();  // the destroyed buttons are gone and the new ones laid out
  }
  std::vector<std::string> listed() {
    std::vector<std::string> out;
    GameObject* list = w.find("Oficina/OficinaCanvas/Painel/Lista");
    for (int i = 0; i < list->childCount(); ++i)
      out.push_back(list->child(i).getComponentInChildren<Text>(true)->text);
    return out;
  }
  void enter() {
    bike->transform().setPosition(spot() + Vec3{1, 0, 0});
    w.frame();
    click("Oficina/GarageHud/EntrarOficina");
  }
  Dropdown& dropdown() { return *OficinaDropdownController::Instance(w)->dropdown; }
  // Found through the menu: the editor is hidden at times, and lookups by path see active
  // objects only.
  GameObject& editor() { return *OficinaMenu::Instance(w)->ColorSelector; }
  ColorPicker& picker() { return *editor().findChild("Picker")->getComponent<ColorPicker>(); }
};

TEST_F(GarageVisit, TheEnterButtonShowsCloseByWithTheRiderOnTheBikeOnly) {
  pin(*bike->getComponent<MotoController>());  // it stays where the test puts it
  GameObject& button = *garage().enterOficinaBtn;
  struct Case {
    float distance;
    bool thrownOff, inside, shown;
  } cases[] = {{2.99f, false, false, true},
               {3.0f, false, false, false},
               {1.0f, true, false, false},
               {1.0f, false, true, false},
               {40, false, false, false}};
  auto* controller = bike->getComponent<OficinaController>();
  for (Case c : cases) {
    status().setEnabled(false);  // no crash detection while the test moves the bike about
    status().dislodged.set(c.thrownOff);
    controller->isOnShop.set(c.inside);
    bike->transform().setPosition(spot() + Vec3{0, 0, c.distance});
    w.frame();
    EXPECT_EQ(button.activeSelf(), c.shown) << c.distance << " " << c.thrownOff << " " << c.inside;
    // A press while it should not show changes nothing.
    if (!c.shown && !c.inside) {
      garage().EnterOficina(true);
      EXPECT_FALSE(controller->isOnShop.value());
    }
    controller->isOnShop.set(false);
  }
}

TEST_F(GarageVisit, EnteringPinsTheBikeSwapsTheHudAndPausesCrashDetection) {
  GameObject& hud = *bike->findChild("DrivingControls");
  enter();
  for (auto& e : w.log().entries())
    if (e.level == LogLevel::Error) ADD_FAILURE() << e.text;
  EXPECT_TRUE(w.log().contains("Entrando na oficina", LogLevel::Info));
  EXPECT_TRUE(garage().oficinaCanvas->activeSelf());
  EXPECT_FALSE(hud.activeSelf());
  EXPECT_FALSE(status().enabled());
  EXPECT_GT(status().safeTime, 4.9f);
  auto& shared = OficinaController::shared(w);
  ASSERT_TRUE(shared.Zelvo);
  EXPECT_TRUE(shared.Zelvo->isLive()) << "the garage camera shows the bike";

  // Pushed and spun, the bike stays on the spot with its heading; it still falls.
  auto& rb = *bike->getComponent<Rigidbody>();
  bike->transform().setPosition(spot() + Vec3{0, 1, 0});
  for (int i = 0; i < 30; ++i) {
    rb.setVelocity({3, rb.velocity().y, -2});
    rb.setAngularVelocity({0, 4, 0});
    w.frame();
    EXPECT_EQ(rb.velocity().x, 0);
    EXPECT_EQ(rb.velocity().z, 0);
    EXPECT_EQ(rb.angularVelocity().y, 0);
    EXPECT_NEAR(bike->transform().position().x, spot().x, 1e-4);
    EXPECT_NEAR(bike->transform().position().z, spot().z, 1e-4);
    EXPECT_NEAR(bike->transform().eulerAngles().y,
                garage().oficinaPlace->transform().eulerAngles().y, 0.01);
  }
  EXPECT_LT(bike->transform().position().y, spot().y + 1) << "gravity still acts";

  click("Oficina/OficinaCanvas/Sair");
  EXPECT_TRUE(w.log().contains("Saindo da oficina depois", LogLevel::Info));
  EXPECT_FALSE(garage().oficinaCanvas->activeSelf());
  EXPECT_TRUE(hud.activeSelf());
  EXPECT_TRUE(status().enabled());
  EXPECT_GT(status().safeTime, 4.9f) << "five seconds without crash detection after leaving";
  EXPECT_FALSE(shared.Zelvo->isLive());
  w.runFor(5.1);
  EXPECT_LE(status().safeTime, 0) << "crash detection resumes";
}

TEST_F(GarageVisit, TheMenusListSlotsThenPartsAndTheEditorPaintsOnlyTheChosenSlot) {
  enter();
  OficinaMenu& menu = *OficinaMenu::Instance(w);
  EXPECT_EQ(listed(), (std::vector<std::string>{"Escapamento", "Guidão", "Banco", "Carenagem"}));
  EXPECT_FALSE(menu.onPieces);
  EXPECT_FALSE(editor().activeSelf());
  garage().EnterOficina(false);
  EXPECT_TRUE(w.log().contains("Saindo da oficina antes", LogLevel::Info));

  // A slot frames the camera on it and lists its parts.
  auto& shared = OficinaController::shared(w);
  Category& exhaust = slotOf(*bike, "Escapamento");
  click("Oficina/OficinaCanvas/Painel/Lista/Escapamento");
  EXPECT_EQ(listed(), (std::vector<std::string>{"Escape Curto", "Escape Longo", "Escape Duplo"}));
  EXPECT_TRUE(menu.onPieces);
  EXPECT_TRUE(
      near(shared.pivoCamera->position(), exhaust.pivoPosition->transform().position(), 1e-4f));
  EXPECT_EQ(shared.Zelvo->orbits[FreeLookCamera::kMiddle].radius, exhaust.radius);
  EXPECT_EQ(shared.Zelvo->orbits[FreeLookCamera::kMiddle].height, exhaust.height);

  // Only the Secondary slot: one option, the picker on its colour, picks paint it alone.
  ModPiece& duplo = partOf(*bike, "Escapamento", 2);
  click("Oficina/OficinaCanvas/Painel/Lista/Escape Duplo");
  EXPECT_EQ(exhaust.active.value(), 2);
  EXPECT_EQ(shown(*bike, "Escapamento"), (std::vector<bool>{false, false, true}));
  EXPECT_EQ(dropdown().options(), (std::vector<std::string>{"Secondary"}));
  EXPECT_TRUE(editor().activeSelf());
  EXPECT_TRUE(near(picker().color(), painted(duplo, ColorSlot::Secondary), 0));
  const Color body = painted(duplo, ColorSlot::Primary);
  ASSERT_TRUE(ui.pickColor("Oficina/OficinaCanvas/ColorSelector/Picker", {0, 0.5f, 1, 1}).ok());
  w.frame();
  EXPECT_TRUE(near(painted(duplo, ColorSlot::Secondary), {0, 0.5f, 1, 1}, 0));
  EXPECT_TRUE(near(painted(duplo, ColorSlot::Primary), body, 0));
  EXPECT_TRUE(near(picker().startingColor(), {0, 0.5f, 1, 1}, 0));
  EXPECT_FLOAT_EQ(w.prefs().getFloat("Moto0_Escape Duplo_Piece_Secondary_Color_b"), 1);
  EXPECT_FALSE(near(duplo.secondary.value(), {0, 0.5f, 1, 1}, 0)) << "not published yet";

  // Both slots: the dropdown's second option loads and paints the Secondary slot; choosing this
  // part publishes the one chosen before.
  ModPiece& curto = partOf(*bike, "Escapamento", 0);
  click("Oficina/OficinaCanvas/Painel/Lista/Escape Curto");
  EXPECT_TRUE(near(duplo.secondary.value(), {0, 0.5f, 1, 1}, 0));
  EXPECT_EQ(dropdown().options(), (std::vector<std::string>{"Primary", "Secondary"}));
  EXPECT_EQ(dropdown().value(), 0);
  EXPECT_TRUE(near(picker().color(), painted(curto, ColorSlot::Primary), 0));
  ASSERT_TRUE(ui.choose("Oficina/OficinaCanvas/ColorSelector/Slot", 1).ok());
  w.frame();
  EXPECT_TRUE(near(picker().color(), painted(curto, ColorSlot::Secondary), 0));
  const Color curtoBody = painted(curto, ColorSlot::Primary);
  ASSERT_TRUE(ui.pickColor("Oficina/OficinaCanvas/ColorSelector/Picker", {1, 0, 0, 1}).ok());
  w.frame();
  EXPECT_TRUE(near(painted(curto, ColorSlot::Secondary), {1, 0, 0, 1}, 0));
  EXPECT_TRUE(near(painted(curto, ColorSlot::Primary), curtoBody, 0));

  // Back to the slots publishes the part being edited and puts the camera back.
  click("Oficina/OficinaCanvas/Voltar");
  EXPECT_TRUE(w.log().contains("Voltando pra oficina", LogLevel::Info));
  EXPECT_TRUE(near(curto.secondary.value(), {1, 0, 0, 1}, 0));
  EXPECT_EQ(listed().size(), 4u);
  EXPECT_FALSE(editor().activeSelf());
  EXPECT_EQ(shared.Zelvo->orbits[FreeLookCamera::kMiddle].radius, shared.realRadius);
  EXPECT_TRUE(near(shared.pivoCamera->localPosition(), shared.realPivoPosition, 1e-5f));

  // A part with no colour slot: mounted, the editor closed and the dropdown empty.
  click("Oficina/OficinaCanvas/Painel/Lista/Guidão");
  click("Oficina/OficinaCanvas/Painel/Lista/Guidão Alto");
  EXPECT_EQ(shown(*bike, "Guidão"), (std::vector<bool>{false, true}));
  EXPECT_TRUE(dropdown().options().empty());
  EXPECT_FALSE(editor().activeSelf());
  EXPECT_EQ(OficinaDropdownController::Instance(w)->GetValue(), "");
  picker().pick({0.3f, 0.3f, 0.3f, 1});  // a pick with nothing to paint changes nothing
  w.frame();
  EXPECT_FALSE(w.log().contains("Material is not assigned"));
}

TEST_F(GarageVisit, ASlotLeftWithoutItsMaterialIsListedButNeverBreaksTheEditor) {
  enter();
  click("Oficina/OficinaCanvas/Painel/Lista/Banco");
  auto& shared = OficinaController::shared(w);
  const Vec3 framed = shared.pivoCamera->localPosition();
  // The second seat's Primary slot lost its material and kept its editor name.
  ModPiece& seat = partOf(*bike, "Banco", 1);
  seat.PrimaryColor.material = nullptr;
  seat.PrimaryColor.name = "Cor";
  picker().setColor({0.5f, 0.5f, 0.5f, 1});
  const Color accent = painted(seat, ColorSlot::Secondary);
  click("Oficina/OficinaCanvas/Painel/Lista/Banco Degrau");
  EXPECT_EQ(dropdown().options(), (std::vector<std::string>{"Cor", "Secondary"}));
  EXPECT_TRUE(near(picker().color(), {0.5f, 0.5f, 0.5f, 1}, 0)) << "left as it was";
  EXPECT_TRUE(editor().activeSelf());
  EXPECT_EQ(PieceHolder::lastPiece(w).get(), &seat);
  EXPECT_TRUE(near(shared.pivoCamera->localPosition(), framed, 1e-5f))
      << "parts do not move the camera";
  // Its first option is the Primary slot whatever it is called: a pick never lands on the other.
  ASSERT_TRUE(ui.pickColor("Oficina/OficinaCanvas/ColorSelector/Picker", {1, 0, 0, 1}).ok());
  w.frame();
  EXPECT_TRUE(w.log().contains("Primary Material is not assigned.", LogLevel::Warning));
  EXPECT_TRUE(near(painted(seat, ColorSlot::Secondary), accent, 0));
}

TEST_F(GarageVisit, LeavingByTheExitButtonPublishesTheLastRecolour) {
  enter();
  click("Oficina/OficinaCanvas/Painel/Lista/Banco");
  click("Oficina/OficinaCanvas/Painel/Lista/Banco Liso");
  ASSERT_TRUE(
      ui.pickColor("Oficina/OficinaCanvas/ColorSelector/Picker", {0.2f, 0.9f, 0.2f, 1}).ok());
  w.frame();
  ModPiece& seat = partOf(*bike, "Banco", 0);
  EXPECT_FALSE(near(seat.primary.value(), {0.2f, 0.9f, 0.2f, 1}, 0));
  click("Oficina/OficinaCanvas/Sair");
  EXPECT_TRUE(near(seat.primary.value(), {0.2f, 0.9f, 0.2f, 1}, 0));
  EXPECT_EQ(w.log().count("OficinaMenu foi desativado."), 1u) << "once, as the canvas goes";
  // The next visit opens where this one was left.
  enter();
  EXPECT_TRUE(OficinaMenu::Instance(w)->onPieces);
  EXPECT_EQ(listed(), (std::vector<std::string>{"Banco Liso", "Banco Degrau"}));
}

// The city's garage, as a solo rider reaches it: the spot's pad on the square, the city's HUDs
// put away inside and back on leaving.
TEST(CityGarage, TheRiderEntersAndLeavesTheCitysGarage) {
  GameDevice d(soloGameSetup());
  World& w = *d.world;
  ASSERT_TRUE(runUntil([&] { return bool(OficinaController::Owner(w)); }, 600, [&] { w.frame(); }));
  GameObject& bike = OficinaController::Owner(w)->gameObject();
  pin(*bike.getComponent<MotoController>());
  OficinaSystem& garage = *OficinaSystem::Instance(w);
  const Vec3 spot = garage.oficinaPlace->transform().position();
  auto hit = PhysicsWorld::of(w).raycast(spot, Vec3{0, -1, 0}, 5);
  ASSERT_TRUE(hit);
  EXPECT_NEAR(spot.y - hit->point.y, 0.3f, 0.02f) << "the bike stands on its wheels there";
  bike.transform().setPosition(spot + Vec3{2, 0, 0});
  w.frame();
  Ui& ui = w.systemOrAdd<Ui>();
  ASSERT_TRUE(ui.click("Oficina/GarageHud/EntrarOficina").ok());
  w.runFrames(2);
  EXPECT_TRUE(bike.getComponent<OficinaController>()->isOnShop.value());
  EXPECT_TRUE(near(bike.transform().position(), spot, 1e-3f));
  for (const char* hud : {"RespawnHud", "EntregaHud", "CaronaHud"})
    EXPECT_EQ(w.find(hud), nullptr) << hud << " is put away";
  ASSERT_TRUE(ui.click("Oficina/OficinaCanvas/Sair").ok());
  w.runFrames(2);
  for (const char* hud : {"RespawnHud", "EntregaHud", "CaronaHud"})
    EXPECT_NE(w.find(hud), nullptr) << hud << " is back";
  for (auto& e : w.log().entries()) EXPECT_NE(e.level, LogLevel::Error) << e.text;
}

// Three players: what each sees while others are in the garage.
class GarageRoom : public BikeSession {
 protected:
  static bool visible(GameObject& bike) { return bike.findChild("Hull")->activeSelf(); }
};

TEST_F(GarageRoom, ABikeInTheGarageIsHiddenAndItsRiderSeesNoOtherBike) {
  startHostAndClient();
  GameDevice& third = session.addClient();
  GameObject& a = spawnFor(1, {0, 0.3f, 0}, "PlayerMoto").gameObject();
  GameObject& b = spawnFor(2, {6, 0.3f, 0}, "PlayerMoto").gameObject();
  GameObject& c = spawnFor(0, {12, 0.3f, 0}, "PlayerMoto").gameObject();
  for (GameObject* x : {&a, &b, &c}) pin(*x->getComponent<MotoController>());
  ASSERT_TRUE(pumpUntil([&] { return client->copyOf(b) && third.copyOf(a) && client->copyOf(c); }));
  settle();
  auto inside = [&](GameDevice& owner, GameObject& bike, bool on) {
    owner.copyOf(bike)->getComponent<OficinaController>()->isOnShop.set(on);
    settle();
  };
  GameObject &aOnB = *third.copyOf(a), &aOnC = *host->copyOf(a), &bOnA = *client->copyOf(b),
             &cOnA = *client->copyOf(c), &cOnB = *third.copyOf(c);
  inside(*client, a, true);
  EXPECT_FALSE(visible(aOnB));
  EXPECT_FALSE(visible(aOnC));
  EXPECT_FALSE(visible(bOnA)) << "a player in the garage sees no other bike";
  EXPECT_FALSE(visible(cOnA));
  inside(third, b, true);
  EXPECT_FALSE(visible(cOnB));
  inside(*client, a, false);
  EXPECT_TRUE(visible(aOnC));
  EXPECT_FALSE(visible(aOnB)) << "still inside: B sees no bikes";
  EXPECT_TRUE(visible(bOnA) == false) << "B is in the garage";
  EXPECT_TRUE(visible(cOnA));
  // A bike that arrives while its owner is inside starts hidden.
  GameDevice& late = session.addClient();
  ASSERT_TRUE(pumpUntil([&] { return late.copyOf(b) != nullptr; }));
  settle();
  EXPECT_FALSE(visible(*late.copyOf(b)));
  EXPECT_TRUE(visible(*late.copyOf(a)));
  inside(third, b, false);
  EXPECT_TRUE(visible(aOnB));
  EXPECT_TRUE(visible(cOnB));
  EXPECT_TRUE(visible(*late.copyOf(b)));
  EXPECT_FALSE(a.findChild("Carona")->activeSelf()) << "what was hidden by design stays hidden";
}

}  // namespace
}  // namespace motorua::test
