// The bike carousel: browsing without wrap, the lock panels, confirming, unlocking by the
// link button and by helmets, and what of it survives a restart.

#include <gtest/gtest.h>

#include <climits>
#include <optional>

#include "platform/ui/Button.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Ui.h"
#include "shell/PainelBloqueioEUnlock.h"
#include "shell/SelectMoto.h"
#include "shell/tests/ShellWorld.h"

namespace motorua {
namespace {

// Bike 0 is free, bike 1 opens with the link button, bike 2 with three helmets.
constexpr const char* kMenu = R"({"objects": [
  {"name": "Carousel", "components": [{"type": "SelectMoto",
    "bikes": [{"bikeObj": "Show/B0", "PanelSelected": 0},
              {"bikeObj": "Show/B1", "needToUnlock": true, "PanelSelected": 0},
              {"bikeObj": "Show/B2", "needToUnlock": true, "PanelSelected": 1}],
    "SubscribePanels": ["HUD/LinkPanel", "HUD/HelmetPanel"],
    "SelectBtn": "HUD/Confirm"}]},
  {"name": "Show", "children": [{"name": "B0"}, {"name": "B1"}, {"name": "B2"}]},
  {"name": "HUD", "components": [{"type": "Canvas"}], "children": [
    {"name": "Confirm", "components": [{"type": "RectTransform"}, {"type": "Image"},
      {"type": "Button", "onClick": [{"target": "Carousel", "component": "SelectMoto",
                                      "method": "MotoSelect"}]}]},
    {"name": "LinkPanel", "components": [{"type": "RectTransform", "anchoredPosition": [0, 200]}],
     "children": [{"name": "Unlock", "components": [{"type": "RectTransform"}, {"type": "Image"},
       {"type": "Link", "LinkToOpen": "https://example.com/motorua"},
       {"type": "Button", "onClick": [{"target": "HUD/LinkPanel/Unlock", "component": "Link",
                                       "method": "UnlockMoto"}]}]}]},
    {"name": "HelmetPanel", "active": false, "components": [{"type": "RectTransform"},
      {"type": "PainelBloqueioEUnlock", "chavesNecessarias": ["Capacete1", "Capacete2", "Capacete3"],
       "textoContagem": "HUD/HelmetPanel/Count", "indiceMoto": 2}],
     "children": [{"name": "Count", "components": [{"type": "RectTransform"}, {"type": "Text"}]}]}
  ]}]})";

// Fixture that runs the menu scene above with its real carousel, panels and buttons. The tests
// drive it by clicks or direct calls, then compare the objects shown with the values in the store.
class Carousel : public test::MenuRuns<SelectMoto> {
 protected:
  // A reference to the base's pointer, not a copy, so it follows each new start.
  SelectMoto*& carousel = part;

  // Only writes the build's files. Each test starts the menu itself, which lets it seed the store
  // or rewrite Menu.json first.
  void SetUp() override {
    test::writeBuild(dir);
    dir.write("scenes/Menu.json", kMenu);
    dir.write("scenes/Game.json", R"({"objects": []})");
  }
  std::vector<bool> shownBikes() {
    std::vector<bool> out;
    for (auto& b : carousel->bikes) out.push_back(b.bikeObj->activeSelf());
    return out;
  }
  bool confirmEnabled() { return carousel->SelectBtn->getComponent<Button>()->enabled(); }
  // Goes through the HUD object because a lookup from the world does not find a hidden object, and
  // the hidden state is what most callers ask about.
  bool panelShown(const char* name) {
    GameObject* hud = world->find("HUD");
    return hud->findChild(name)->activeSelf();
  }
  // A failed ASSERT leaves only this helper, not the calling test. The frame afterwards lets the
  // panels and the scene react to the click.
  void click(const char* path) {
    ASSERT_TRUE(world->systemOrAdd<Ui>().click(path).ok()) << path;
    world->frame();
  }
};

TEST_F(Carousel, FirstStartShowsTheFirstBikeAndStoresItsPosition) {
  start();
  EXPECT_EQ(carousel->SelectedIndexBike, 0);
  EXPECT_EQ(shownBikes(), (std::vector<bool>{true, false, false}));
  // The default of -1 tells a stored 0 from a missing key. The value is written by the
  // MoveIndex(0) that ends the carousel's start.
  EXPECT_EQ(world->prefs().getInt("Selected", -1), 0);
  EXPECT_TRUE(world->prefs().hasKey("Selected"));
  EXPECT_TRUE(confirmEnabled());
  EXPECT_FALSE(panelShown("LinkPanel"));
  EXPECT_EQ(world->app().targetFrameRate(), 60);
}

TEST_F(Carousel, StepsStopAtBothEndsWithoutWrapping) {
  struct Case {
    int from, step, to;
  };
  // A step past the end is refused whole: from 1 by +2 wants 3, outside 0 to 2, so the bike stays
  // 1 and does not stop at 2. The INT_MAX row wants 2147483648, which does not fit an int and
  // needs the 64-bit sum in MoveIndex.
  const Case cases[] = {{0, -1, 0}, {2, +1, 2}, {1, +2, 1},      {0, +1, 1},
                        {2, -2, 0}, {1, 0, 1},  {1, INT_MAX, 1}, {1, INT_MIN, 1}};
  start();
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + " by " + std::to_string(c.step));
    carousel->SelectedIndexBike = c.from;
    // MoveIndex hides only the bike it leaves, so a position set by hand needs the matching bike
    // shown by hand as well.
    for (int i = 0; i < 3; ++i) carousel->bikes[i].bikeObj->setActive(i == c.from);
    // The marker shows that the position is written even when the step is refused; otherwise the
    // value of an earlier row could pass the check.
    world->prefs().setInt("Selected", -1);
    carousel->MoveIndex(c.step);
    EXPECT_EQ(carousel->SelectedIndexBike, c.to);
    std::vector<bool> expected(3, false);
    expected[static_cast<size_t>(c.to)] = true;
    EXPECT_EQ(shownBikes(), expected) << "exactly one bike is shown";
    EXPECT_EQ(world->prefs().getInt("Selected", -1), c.to) << "stored again, also unmoved";
  }
}

TEST_F(Carousel, OnlyANeededAndMissingUnlockLocks) {
  struct Case {
    int bike;
    std::optional<int> stored;  // "bikeUnlocked<bike>"
    bool locked;
  };
  // Bike 0 needs no unlock, so no stored value locks it. For the others only 1 counts as unlocked:
  // 0, 2 and a missing key all leave them locked.
  const Case cases[] = {{0, std::nullopt, false},
                        {0, 0, false},
                        {0, 2, false},
                        {1, std::nullopt, true},
                        {1, 0, true},
                        {1, 2, true},
                        {1, 1, false},
                        {2, std::nullopt, true},
                        {2, 1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.bike) + " stored " + std::to_string(c.stored.value_or(-1)));
    // The store is filled before the carousel starts, as the unlock flags and the position are
    // read once, in onStart.
    startFresh([&](PrefStore& p) {
      p.setInt("Selected", c.bike);
      if (c.stored) p.setInt(SelectMoto::unlockKey(c.bike), *c.stored);
    });
    ASSERT_EQ(carousel->SelectedIndexBike, c.bike);
    EXPECT_EQ(confirmEnabled(), !c.locked);
    // Bikes 0 and 1 share panel 0, the link panel, and bike 2 uses panel 1. The other panel must
    // stay hidden in each case.
    const char* panel = c.bike == 2 ? "HelmetPanel" : "LinkPanel";
    const char* other = c.bike == 2 ? "LinkPanel" : "HelmetPanel";
    EXPECT_EQ(panelShown(panel), c.locked);
    EXPECT_FALSE(panelShown(other));
  }
}

TEST_F(Carousel, ALockedBikeCannotBeConfirmedAndPlayRidesTheBikeConfirmedBefore) {
  start();
  click("HUD/Confirm");
  EXPECT_EQ(world->prefs().getInt("IdBike", -1), 0);
  carousel->MoveIndex(1);
  ASSERT_FALSE(confirmEnabled());
  // The button is still where it was: the click reaches nothing.
  (void)world->systemOrAdd<Ui>().click("HUD/Confirm");
  world->frame();
  EXPECT_EQ(world->prefs().getInt("IdBike", -1), 0);

  // PlayGame writes "Mode" at once, but the scene index is checked only after a frame has run.
  // "IdBike" stays 0 although bike 1 is the one shown, because only MotoSelect writes it.
  carousel->PlayGame();
  EXPECT_EQ(world->prefs().getInt("Mode", -1), 2);
  world->frame();
  EXPECT_EQ(world->sceneIndex(), 2);
  EXPECT_EQ(world->prefs().getInt("IdBike", -1), 0) << "playing does not confirm";
}

TEST_F(Carousel, TheLinkButtonUnlocksTheShownBikeForGood) {
  start();
  // One step from bike 0 shows bike 1, which is locked, so its panel and the Unlock button on it
  // become visible and clickable.
  carousel->MoveIndex(1);
  ASSERT_TRUE(panelShown("LinkPanel"));
  click("HUD/LinkPanel/Unlock");
  EXPECT_TRUE(world->log().contains("Unlocked!", LogLevel::Info));
  EXPECT_EQ(world->prefs().getInt("bikeUnlocked1", 0), 1);
  EXPECT_EQ(world->app().openedUrls(), std::vector<std::string>{"https://example.com/motorua"});
  // The unlock ends in MoveIndex(0), which works out the lock state again: the panel goes and the
  // confirm button comes back without a step.
  EXPECT_FALSE(panelShown("LinkPanel"));
  EXPECT_TRUE(confirmEnabled());
  click("HUD/Confirm");
  EXPECT_EQ(world->prefs().getInt("IdBike", -1), 1);

  // The next run of the game reads the unlock back.
  start();
  // The store outlives the restart, and "Selected" was last written as 1.
  EXPECT_EQ(carousel->SelectedIndexBike, 1) << "the position is restored";
  EXPECT_TRUE(carousel->bikes[1].isUnlocked);
  EXPECT_FALSE(carousel->bikes[2].isUnlocked);
  EXPECT_TRUE(confirmEnabled());
  EXPECT_FALSE(panelShown("LinkPanel"));
}

TEST_F(Carousel, HelmetsCountOnThePanelAndTheLastOneUnlocks) {
  start([](PrefStore& p) {
    p.setInt("Capacete1", 1);
    p.setInt("Capacete2", 2);  // anything but 1 is not collected
  });
  // The helmet panel is inactive in the scene, so it starts counting only once this step shows it.
  // It then finds the carousel by type, as the scene leaves seletorMoto unset.
  carousel->MoveIndex(2);
  world->frame();
  auto* count = world->find("HUD/HelmetPanel/Count")->getComponent<Text>();
  // Only Capacete1 holds exactly 1; the 2 under Capacete2 is not counted and Capacete3 is missing.
  EXPECT_EQ(count->text, "Capacetes coletados: 1 / 3");
  EXPECT_FALSE(confirmEnabled());

  world->prefs().setInt("Capacete2", 1);
  world->frame();
  EXPECT_EQ(count->text, "Capacetes coletados: 2 / 3");
  EXPECT_FALSE(confirmEnabled());
  EXPECT_EQ(world->prefs().getInt("bikeUnlocked2", 0), 0);

  // The third helmet, collected in the city, counts as soon as the menu shows the panel.
  world->prefs().setInt("Capacete3", 1);
  world->frame();
  // The count reaches 3 of 3, so the panel sets the carousel to its indiceMoto, 2, and calls
  // UnlockMoto with an empty link.
  EXPECT_EQ(world->prefs().getInt("bikeUnlocked2", 0), 1);
  EXPECT_FALSE(panelShown("HelmetPanel")) << "a completed panel hides itself";
  EXPECT_TRUE(confirmEnabled());
  EXPECT_EQ(carousel->SelectedIndexBike, 2);
  EXPECT_EQ(shownBikes(), (std::vector<bool>{false, false, true}));
  EXPECT_TRUE(world->app().openedUrls().empty()) << "the helmet path opens no link";

  start();
  EXPECT_TRUE(carousel->bikes[2].isUnlocked);
  EXPECT_TRUE(confirmEnabled());
}

TEST_F(Carousel, APanelWithoutKeysUnlocksAtOnceAndOneWithoutCarouselOnlyCounts) {
  std::string menu = kMenu;
  // Swaps the key list in the scene text for an empty one and leaves the rest of the menu as it
  // is.
  menu.replace(menu.find(R"(["Capacete1", "Capacete2", "Capacete3"])"),
               std::string(R"(["Capacete1", "Capacete2", "Capacete3"])").size(), "[]");
  dir.write("scenes/Menu.json", menu);
  start();
  // The panel has to be shown first: even with nothing to collect, it checks its keys only while
  // active.
  carousel->MoveIndex(2);
  world->frame();
  EXPECT_EQ(world->prefs().getInt("bikeUnlocked2", 0), 1);
  EXPECT_FALSE(panelShown("HelmetPanel"));

  dir.write("scenes/Menu.json", R"({"objects": [
    {"name": "Lone", "components": [{"type": "PainelBloqueioEUnlock",
      "chavesNecessarias": ["Capacete1"], "indiceMoto": 1}]}]})");
  // This scene has no SelectMoto, so the world is built and loaded by hand and the fixture's
  // carousel is not used from here on.
  runs.world = test::shellWorld(dir.path());
  world = runs.world.get();
  world->prefs().setInt("Capacete1", 1);
  ASSERT_TRUE(world->loadSceneNow("Menu"));
  world->frame();
  // The single key is stored as 1, so the count is 1 of 1 and the panel hides itself, which makes
  // the lookup fail. With no carousel found, nothing is unlocked or stored.
  EXPECT_FALSE(world->find("Lone")) << "counted, hidden";
  EXPECT_FALSE(world->log().contains("Unlocked!"));
  EXPECT_EQ(world->prefs().getInt("bikeUnlocked1", 0), 0);
}

TEST_F(Carousel, ARestoredPositionShowsThatBikeAlone) {
  struct Case {
    int stored, shown;
  };
  // The scene leaves every bike active; a position stored by a longer list starts at the first.
  for (Case c : {Case{2, 2}, Case{1, 1}, Case{9, 0}, Case{-1, 0}}) {
    SCOPED_TRACE(c.stored);
    // Stored 9 and -1 both lie outside 0 to 2 and fall back to bike 0. The start then writes the
    // corrected position back, which the last check reads.
    startFresh([&](PrefStore& p) { p.setInt("Selected", c.stored); });
    EXPECT_EQ(carousel->SelectedIndexBike, c.shown);
    std::vector<bool> expected(3, false);
    expected[static_cast<size_t>(c.shown)] = true;
    EXPECT_EQ(shownBikes(), expected);
    EXPECT_EQ(world->prefs().getInt("Selected", -1), c.shown);
  }
}

}  // namespace
}  // namespace motorua
