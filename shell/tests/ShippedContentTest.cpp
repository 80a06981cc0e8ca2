// The game's own content agrees with itself: the bikes of the menu's carousel, the spawner and
// the loading scene's showroom are one list in one order, the variants differ, the locks name
// what the city really holds, and every control the rider sees can be tapped.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "controls/MobileButtonHandler.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/Joystick.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Ui.h"
#include "rider/ColetavelMotoComBotao.h"
#include "rider/DescerMoto.h"
#include "session/PlayerSpawner.h"
#include "shell/CarregarMoto.h"
#include "shell/Link.h"
#include "shell/PainelBloqueioEUnlock.h"
#include "shell/SelectMoto.h"
#include "shell/tests/ShellWorld.h"
#include "testkit/game/GameKit.h"

namespace motorua {
namespace {

std::string hullMaterial(GameObject& bike) {
  GameObject* hull = bike.findChild("Hull");
  if (!hull || !hull->getComponent<MeshRenderer>()) return "no hull";
  auto& m = hull->getComponent<MeshRenderer>()->sharedMaterials();
  return m.empty() || !m[0] ? "none" : m[0]->name();
}

class ShippedContent : public ::testing::Test {
 protected:
  std::unique_ptr<World> menu = test::shellWorld(MOTORUA_CONTENT_DIR);
  std::unique_ptr<World> loading = test::shellWorld(MOTORUA_CONTENT_DIR);
  SelectMoto* carousel = nullptr;
  CarregarMoto* stand = nullptr;
  std::vector<TemplateRef> prefabs;

  void SetUp() override {
    ASSERT_TRUE(menu->loadSceneNow("Menu"));
    ASSERT_TRUE(loading->loadSceneNow("Loading"));
    carousel = menu->findObjectOfType<SelectMoto>(true);
    stand = loading->findObjectOfType<CarregarMoto>(true);
    ASSERT_NE(carousel, nullptr);
    ASSERT_NE(stand, nullptr);
    auto spawner = menu->instantiate(TemplateRef{"PlayerSpawner"});
    ASSERT_TRUE(spawner.ok()) << spawner.error();
    prefabs = spawner.value()->getComponent<PlayerSpawner>()->prefabs;
  }
};

TEST_F(ShippedContent, CarouselSpawnerAndShowroomListTheSameBikesInOneOrder) {
  ASSERT_GE(carousel->bikes.size(), 3u);
  ASSERT_EQ(prefabs.size(), carousel->bikes.size());
  ASSERT_EQ(stand->bike.size(), carousel->bikes.size());

  test::GameDevice device;
  device.host();
  for (size_t i = 0; i < prefabs.size(); ++i) {
    SCOPED_TRACE(prefabs[i].id);
    GameObject& shown = *carousel->bikes[i].bikeObj;
    shown.setActive(true);  // a hidden model has not loaded its materials yet
    EXPECT_EQ(stand->bike[i]->path(), shown.path()) << "the showroom's bike " << i;
    MotoController& ridden =
        test::spawnBike(device, 0, {float(i) * 5, 0.3f, 0}, Quat::identity(), prefabs[i].id);
    // What the menu shows is what the game spawns: the colour and the police light bar.
    EXPECT_EQ(hullMaterial(shown), hullMaterial(ridden.gameObject()));
    EXPECT_EQ(shown.findChild("Sirene") != nullptr,
              ridden.gameObject().findChild("Sirene") != nullptr);
  }
}

TEST_F(ShippedContent, TheFirstThreeBikesDifferInTuningAndColour) {
  test::GameDevice device;
  device.host();
  std::set<std::string> colours;
  std::set<std::pair<float, float>> tunings;
  for (size_t i = 0; i < 3; ++i) {
    MotoController& m =
        test::spawnBike(device, 0, {float(i) * 5, 0.3f, 0}, Quat::identity(), prefabs[i].id);
    colours.insert(hullMaterial(m.gameObject()));
    tunings.insert({m.engineSettings.topSpeed, m.engineSettings.torque});
  }
  EXPECT_EQ(colours.size(), 3u);
  EXPECT_EQ(tunings.size(), 3u);
}

TEST_F(ShippedContent, LocksOpenByTheLinkButtonAndByTheCitysHelmets) {
  int locked = 0;
  bool byLink = false, byHelmets = false;
  auto game = test::shellWorld(MOTORUA_CONTENT_DIR);
  ASSERT_TRUE(game->loadSceneNow("Game"));
  std::set<std::string> cityHelmets;
  for (auto* h : game->findObjectsOfType<ColetavelMotoComBotao>(true))
    cityHelmets.insert(h->chaveID);

  for (size_t i = 0; i < carousel->bikes.size(); ++i) {
    const Bike& b = carousel->bikes[i];
    ASSERT_LT(static_cast<size_t>(b.PanelSelected), carousel->SubscribePanels.size());
    if (!b.needToUnlock) continue;
    ++locked;
    GameObject& panel = *carousel->SubscribePanels[static_cast<size_t>(b.PanelSelected)];
    if (!panel.getComponentsInChildren<Link>(true).empty()) byLink = true;
    if (auto* helmets = panel.getComponent<PainelBloqueioEUnlock>()) {
      byHelmets = true;
      EXPECT_EQ(helmets->indiceMoto, static_cast<int>(i)) << "the panel unlocks its own bike";
      ASSERT_FALSE(helmets->chavesNecessarias.empty());
      for (auto& key : helmets->chavesNecessarias)
        EXPECT_EQ(cityHelmets.count(key), 1u) << key << " is a helmet the city holds";
    }
  }
  EXPECT_GE(locked, 2);
  EXPECT_TRUE(byLink);
  EXPECT_TRUE(byHelmets);
}

// Every control on the screen, riding and on foot, is the one a tap on its middle reaches: a
// control drawn under another one cannot be pressed where the player sees it.
struct HudCase {
  const char* name;
  const char* scene;
  bool riding;
};
void PrintTo(const HudCase& c, std::ostream* os) {
  *os << c.name;
}
class ShippedHud : public ::testing::TestWithParam<HudCase> {};

TEST_P(ShippedHud, EveryControlShownIsReachedByATapOnItsMiddle) {
  test::DeviceSetup setup = test::soloGameSetup();
  setup.scene = GetParam().scene;
  test::GameDevice d(setup);
  World& w = *d.world;
  Ui& ui = w.systemOrAdd<Ui>();
  // On foot from the start; back on the bike once the start is over.
  while (w.time() < 3.1) w.frame();
  if (GetParam().riding) w.findObjectOfType<DescerMoto>()->GetOnMotto();
  for (int i = 0; i < 10; ++i) w.frame();

  std::vector<GameObject*> controls;
  for (auto* c : w.findObjectsOfType<Selectable>())
    if (c->interactable) controls.push_back(&c->gameObject());
  for (auto* c : w.findObjectsOfType<Joystick>()) controls.push_back(&c->gameObject());
  for (auto* c : w.findObjectsOfType<MobileButtonHandler>()) controls.push_back(&c->gameObject());
  int seen = 0;
  for (GameObject* c : controls) {
    auto rect = ui.screenRect(*c);
    if (!rect.ok()) continue;  // not on a shown canvas
    const Vec2 middle = rect.value().center(), screen = ui.screenSize();
    if (middle.x < 0 || middle.y < 0 || middle.x > screen.x || middle.y > screen.y) continue;
    ++seen;
    GameObject* hit = ui.hitTest(middle);
    EXPECT_EQ(hit, c) << c->path() << " is under " << (hit ? hit->path() : "nothing");
  }
  EXPECT_GT(seen, 10) << "the HUD was on the screen";
}

INSTANTIATE_TEST_SUITE_P(Scenes, ShippedHud,
                         ::testing::Values(HudCase{"CityOnFoot", "Game", false},
                                           HudCase{"CityRiding", "Game", true},
                                           HudCase{"TestRideOnFoot", "TestRide", false},
                                           HudCase{"TestRideRiding", "TestRide", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace motorua
