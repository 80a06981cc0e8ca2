// Start-up and scene flow: the loading delay, moves between scenes by build index and by name,
// the back key, and the menu's stand-in of the confirmed bike.

#include <gtest/gtest.h>

#include <optional>

#include "platform/core/GameObject.h"
#include "platform/input/Input.h"
#include "shell/CarregarMoto.h"
#include "shell/TrocarCena.h"
#include "shell/UIManager.h"
#include "shell/tests/ShellWorld.h"

namespace motorua {
namespace {

// Writes four small scenes to disk and moves a World among them, then checks the scene reached,
// the stored preferences and the quit request. The list from writeBuild fixes the indexes: Loading
// 0, Menu 1, Game 2, Other 3. load() changes the scene at once, but a change asked for by a
// component waits for the frame's end, so a frame must run before the check. After such a move the
// tests look their components up again. ShowStoredBike reuses all this with a Menu of its own.
class SceneFlow : public ::testing::Test {
 protected:
  test::ContentDir dir;
  std::unique_ptr<World> world;

  void SetUp() override {
    test::writeBuild(dir);
    // No loadingDelay is given, so this scene waits the default 2 seconds.
    dir.write("scenes/Loading.json", R"({"objects": [
      {"name": "Loading", "components": [{"type": "Loading"}]}]})");
    dir.write("scenes/Menu.json", R"({"objects": [
      {"name": "Shell", "components": [{"type": "UIManager", "panelMenu": "Shell/Panel"},
                                        {"type": "FecharJogo"},
                                        {"type": "TrocarCena", "NomeDaCena": "Other"}],
       "children": [{"name": "Panel"}]}]})");
    dir.write("scenes/Game.json", R"({"objects": [{"name": "Nothing"}]})");
    dir.write("scenes/Other.json", R"({"objects": [{"name": "Other"}]})");
    world = test::shellWorld(dir.path());
  }
  // A failed assertion here returns from this helper only; the calling test goes on.
  void load(const char* scene) { ASSERT_TRUE(world->loadSceneNow(scene)); }
  /// Game seconds until the scene index becomes `index`, or -1 after `limit` seconds.
  double secondsUntilScene(int index, double limit = 10) {
    // This is the World's own time, so the result does not depend on how fast the machine is. The
    // -1 of a timeout fails the callers' lower bound.
    double start = world->time();
    while (world->sceneIndex() != index) {
      if (world->time() - start > limit) return -1;
      world->frame();
    }
    return world->time() - start;
  }
};

TEST_F(SceneFlow, LoadingMovesToTheMenuAfterItsDelay) {
  struct Case {
    const char* scene;
    double delay;
  };
  for (Case c : {Case{R"({"objects": [{"name": "L", "components": [{"type": "Loading"}]}]})", 2.0},
                 Case{R"({"objects": [{"name": "L", "components": [
                        {"type": "Loading", "loadingDelay": 0.5}]}]})",
                      0.5}}) {
    SCOPED_TRACE(c.delay);
    dir.write("scenes/Loading.json", c.scene);
    // The World is made after the scene file is rewritten, so it reads this case's delay.
    world = test::shellWorld(dir.path());
    load("Loading");
    world->frame();
    EXPECT_EQ(world->app().targetFrameRate(), 60);
    // The frame that passes the delay asks for the menu; it loads at that frame's end.
    double t = secondsUntilScene(1);
    EXPECT_GE(t, c.delay - 1e-9);
    // The slack of 2.5 frames covers the frame that passes the delay and the load at its end. For
    // the 0.5 case the scene must change before about 0.542 seconds.
    EXPECT_LT(t, c.delay + 2.5 / 60);
    EXPECT_EQ(world->sceneName(), "Menu");
  }
}

TEST_F(SceneFlow, AdsSettingsStoresNpaAndRunsTheLoadingSceneAgain) {
  load("Menu");
  world->frame();
  auto* ui = world->findObjectOfType<UIManager>();
  ASSERT_NE(ui, nullptr);
  // The hidden panel is reached through its parent's transform, because World::find returns only
  // active objects.
  EXPECT_FALSE(world->find("Shell")->transform().find("Panel")->gameObject().activeSelf())
      << "the panel is hidden at creation";
  ui->ShowMenu();
  EXPECT_TRUE(ui->panelMenu->activeSelf());
  ui->HideMenu();
  EXPECT_FALSE(ui->panelMenu->activeSelf());

  ui->OnUserClickAdsSettings();
  // The default is 0, so a -1 can only come from the store.
  EXPECT_EQ(world->prefs().getInt("npa", 0), -1);
  world->frame();
  EXPECT_EQ(world->sceneIndex(), 0);
  // The clock starts once Loading is back, so the time already spent in the menu does not count
  // towards the delay.
  double t = secondsUntilScene(1);
  EXPECT_GE(t, 2.0 - 1e-9) << "a fresh delay";
}

TEST_F(SceneFlow, SwitchSceneLoadsByName) {
  load("Menu");
  world->frame();
  world->findObjectOfType<TrocarCena>()->SwitchScene();
  EXPECT_EQ(world->sceneName(), "Menu") << "the switch takes effect at the frame's end";
  world->frame();
  EXPECT_EQ(world->sceneName(), "Other");
  EXPECT_EQ(world->sceneIndex(), 3);
}

TEST_F(SceneFlow, BackKeyQuitsOnlyWhereTheSceneHoldsFecharJogo) {
  struct Case {
    const char* scene;
    bool quits;
  };
  for (Case c : {Case{"Menu", true}, Case{"Game", false}}) {
    SCOPED_TRACE(c.scene);
    // A quit request or log line from the first case would spoil the second, so each case has its
    // own World.
    world = test::shellWorld(dir.path());
    load(c.scene);
    world->frame();
    // The key goes down between two frames, so the next frame is the one that sees it.
    world->systemOrAdd<Input>().keyDown(Key::Escape);
    world->frame();
    EXPECT_EQ(world->app().quitRequested(), c.quits);
    EXPECT_EQ(world->log().contains("Saiu do jogo", LogLevel::Info), c.quits);
  }
}

// The scenes the game ships: each one a player can leave holds the back key.
TEST(ShippedScenes, BackKeyQuitsFromLoadingMenuAndGame) {
  for (const char* scene : {"Loading", "Menu", "Game"}) {
    SCOPED_TRACE(scene);
    // This World runs on the game's own content, so the test fails if a shipped scene loses its
    // back key component.
    auto world = test::shellWorld(MOTORUA_CONTENT_DIR);
    ASSERT_TRUE(world->loadSceneNow(scene));
    world->frame();
    world->systemOrAdd<Input>().keyDown(Key::Escape);
    world->frame();
    EXPECT_TRUE(world->app().quitRequested());
    EXPECT_TRUE(world->log().contains("Saiu do jogo", LogLevel::Info));
  }
}

// Replaces the Menu scene after the base SetUp has written its own. No scene has been loaded by
// then, so the new file is the one the tests see. B0 starts hidden and B1 and B2 shown, so even
// the default choice of the first bike needs all three changed.
class ShowStoredBike : public SceneFlow {
 protected:
  CarregarMoto* stand = nullptr;
  void SetUp() override {
    SceneFlow::SetUp();
    dir.write("scenes/Menu.json", R"({"objects": [
      {"name": "Stand", "components": [{"type": "CarregarMoto", "bike": ["B0", "B1", "B2"]}]},
      {"name": "B0", "active": false}, {"name": "B1"}, {"name": "B2"}]})");
  }
  // The index is stored before the scene loads, because the stand picks its bike as it starts.
  // Without a value the key stays absent, which is a different case from a stored 0.
  void build(std::optional<int> stored) {
    if (stored) world->prefs().setInt("IdBike", *stored);
    load("Menu");
    world->frame();
    stand = world->findObjectOfType<CarregarMoto>();
  }
  // One flag for each bike, in the order of the stand's list, so that a second active bike shows
  // up as well as a wrong one.
  std::vector<bool> shown() const {
    std::vector<bool> out;
    for (auto& b : stand->bike) out.push_back(b->activeSelf());
    return out;
  }
};

TEST_F(ShowStoredBike, ExactlyTheStoredBikeIsActive) {
  struct Case {
    std::optional<int> stored;
    std::vector<bool> shown;
    bool warns;
  };
  for (const Case& c :
       {Case{std::nullopt, {true, false, false}, false}, Case{2, {false, false, true}, false},
        Case{1, {false, true, false}, false},
        // an index from a longer list shows the first bike rather than none
        Case{7, {true, false, false}, true}, Case{-3, {true, false, false}, true}}) {
    // -1000 only labels the case with nothing stored; it never reaches the preferences.
    SCOPED_TRACE(c.stored.value_or(-1000));
    world = test::shellWorld(dir.path());
    build(c.stored);
    ASSERT_NE(stand, nullptr);
    EXPECT_EQ(shown(), c.shown);
    EXPECT_EQ(world->log().contains("CarregarMoto", LogLevel::Warning), c.warns);
  }
}

TEST_F(ShowStoredBike, MenuButtonLoadsTheMenuShowingTheStoredBike) {
  // This stand lists a single bike, so the stored 1 is out of its range. The menu can show its
  // second bike at the end only if the stored index was left alone.
  dir.write("scenes/Other.json", R"({"objects": [
      {"name": "Stand", "components": [{"type": "CarregarMoto", "bike": ["B"]}]}, {"name": "B"}]})");
  world->prefs().setInt("IdBike", 1);
  load("Other");
  world->frame();
  world->findObjectOfType<CarregarMoto>()->MENU();
  // This frame carries out the scene change; the one after the index check lets the menu's own
  // stand start and choose its bike.
  world->frame();
  ASSERT_EQ(world->sceneIndex(), 1);
  world->frame();
  // The earlier stand belonged to the scene just left, so the menu's own is looked up.
  stand = world->findObjectOfType<CarregarMoto>();
  ASSERT_NE(stand, nullptr);
  EXPECT_EQ(shown(), (std::vector<bool>{false, true, false}));
}

}  // namespace
}  // namespace motorua
