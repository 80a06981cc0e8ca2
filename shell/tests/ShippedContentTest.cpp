// The game's own content agrees with itself: the bikes of the menu's carousel, the spawner and
// the loading scene's showroom are one list in one order, the variants differ, and the locks
// name what the city really holds.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/render/MeshRenderer.h"
#include "rider/ColetavelMotoComBotao.h"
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

}  // namespace
}  // namespace motorua
