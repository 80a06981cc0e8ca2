// The small panel components: toggling by their own state, the timed hide, the random screen,
// closing and opening panels from buttons, and links.

#include <gtest/gtest.h>

#include "platform/core/Content.h"
#include "platform/core/Random.h"
#include "platform/ui/Ui.h"
#include "shell/DisableAndEnable.h"
#include "shell/OpenLink.h"
#include "shell/ScreensRandomizer.h"
#include "shell/ToggleObject.h"
#include "shell/tests/ShellWorld.h"

namespace motorua {
namespace {

// Builds small object trees from JSON text, drives the panel components in them by direct calls or
// by Ui clicks, and reads back which objects are active. load() adds its objects to the current
// world, so a test that needs a clean start first replaces world, and pointers taken from the old
// one end with it. Time moves only when a test runs frames. dir is declared ahead of world, so the
// World is destroyed first.
class PanelHelpers : public ::testing::Test {
 protected:
  test::ContentDir dir;
  std::unique_ptr<World> world;
  void SetUp() override {
    test::writeBuild(dir);
    world = test::shellWorld(dir.path());
  }
  /// Builds the objects, then runs a frame when `step`.
  GameObject* load(const std::string& json, bool step = true) {
    // Each build error becomes a test failure of its own, and the null that follows lets the
    // caller's ASSERT_TRUE stop the test.
    auto made = world->content().instantiateText(json, "panel.json", nullptr);
    if (!made) {
      for (auto& e : made.error()) ADD_FAILURE() << e.describe();
      return nullptr;
    }
    if (step) world->frame();
    return made->front();
  }
  // World::find passes over inactive objects, so being found means being active. A misspelt path
  // therefore also reads as hidden.
  bool active(const char* path) { return world->find(path) != nullptr; }
};

TEST_F(PanelHelpers, ToggleObjectFlipsItsOwnStateWhateverElseChangedTheObject) {
  ASSERT_TRUE(load(R"({"name": "T", "components": [{"type": "ToggleObject",
    "Object2Toggle": "Panel", "StartActive": false}], "children": [{"name": "Panel"}]})"));
  auto* t = world->findObjectOfType<ToggleObject>();
  EXPECT_FALSE(active("T/Panel"));
  t->Toggle();
  EXPECT_TRUE(active("T/Panel"));
  t->Toggle();
  EXPECT_FALSE(active("T/Panel"));
  // Shown from elsewhere, it is still hidden in the toggle's mind: the next flip shows it.
  t->Object2Toggle->setActive(true);
  // The toggle's own state went false, true, false; this call makes it true, so the panel stays
  // shown. Flipping the panel's real state would hide it here.
  t->Toggle();
  EXPECT_TRUE(active("T/Panel"));
}

TEST_F(PanelHelpers, DisableAndEnableHidesItsObjectTheSetTimeAfterEachShow) {
  // No frame runs inside load, so the clock below starts before the component's first frame.
  GameObject* root =
      load(R"({"name": "Aviso", "components": [{"type": "DisableAndEnable"}]})", false);
  ASSERT_TRUE(root);
  // Returns how long the object stays active from the moment of the call. The 5 second limit makes
  // an object that never hides fail the upper bound rather than loop for ever.
  auto hiddenAfter = [&]() {
    double shown = world->time();
    while (root->activeSelf() && world->time() - shown < 5) world->frame();
    return world->time() - shown;
  };
  double t = hiddenAfter();
  EXPECT_GE(t, 1.0 - 1e-9);
  EXPECT_LT(t, 1.0 + 2.0 / 60);

  // Hidden early and shown again, the full second starts over.
  root->setActive(true);
  // Half a second shown and 0.4 hidden make 0.9. A timer left running from the first show would
  // hide the object after about 0.1 more, well under the 1.0 demanded.
  world->runFor(0.5);
  root->setActive(false);
  world->runFor(0.4);
  root->setActive(true);
  t = hiddenAfter();
  EXPECT_GE(t, 1.0 - 1e-9);
}

TEST_F(PanelHelpers, ScreensRandomizerShowsExactlyTheScreenItDrew) {
  // B starts hidden and the others shown, so the component has to both show and hide to get the
  // result right.
  const char* scene = R"({"name": "R", "components": [{"type": "ScreensRandomizer",
    "Telas": ["A", "B", "C"]}], "children": [{"name": "A"}, {"name": "B", "active": false},
    {"name": "C"}]})";
  struct Case {
    double draw;  // where in its range the draw falls
    const char* shown;
  };
  for (Case c : {Case{0.0, "R/A"}, Case{0.5, "R/B"}, Case{1.0, "R/C"}}) {
    SCOPED_TRACE(c.shown);
    world = test::shellWorld(dir.path());
    // Queued before load, because the draw is taken as the objects start.
    Random::of(*world).queue({c.draw});
    ASSERT_TRUE(load(scene));
    for (const char* p : {"R/A", "R/B", "R/C"}) EXPECT_EQ(active(p), p == std::string(c.shown));
  }
  // Over many starts every screen comes up about a third of the time.
  int counts[3] = {0, 0, 0};
  for (int i = 0; i < 300; ++i) {
    world = test::shellWorld(dir.path());
    // The seed depends only on i, so the counts come out the same on every run of the test.
    Random::of(*world).seed(static_cast<std::uint64_t>(i) * 7919u + 1);
    ASSERT_TRUE(load(scene));
    for (int k = 0; k < 3; ++k) counts[k] += active(k == 0 ? "R/A" : k == 1 ? "R/B" : "R/C");
  }
  // A fair draw gives 100 of 300 each; 70 to 130 passes.
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(counts[k], 100, 30) << k;
}

TEST_F(PanelHelpers, ButtonsCloseShowAndHidePanelsAndOpenLinks) {
  // The target "." is the root HUD, which holds the components, and not the button's own object.
  ASSERT_TRUE(load(R"({"name": "HUD", "components": [{"type": "Canvas"},
      {"type": "ClosePanel", "panel": "Caixa"}, {"type": "AbrirFechar"},
      {"type": "OpenLink", "linkToOpen": "https://example.com/regras"}], "children": [
    {"name": "Caixa"},
    {"name": "Fechar", "components": [{"type": "RectTransform", "anchoredPosition": [-200, 0]},
      {"type": "Image"}, {"type": "Button", "onClick": [
        {"target": ".", "component": "ClosePanel", "method": "Close"},
        {"target": ".", "component": "AbrirFechar", "method": "showIt", "argType": "object",
         "object": "Ajuda"}]}]},
    {"name": "Ajuda", "active": false, "components": [{"type": "RectTransform"}, {"type": "Image"},
      {"type": "Button", "onClick": [
        {"target": ".", "component": "AbrirFechar", "method": "hideIt", "argType": "object",
         "object": "Ajuda"},
        {"target": ".", "component": "OpenLink", "method": "OpenTheLink"}]}]}]})"));
  Ui& ui = world->systemOrAdd<Ui>();
  ASSERT_TRUE(ui.click("HUD/Fechar").ok());
  world->frame();
  EXPECT_FALSE(active("HUD/Caixa"));
  EXPECT_TRUE(active("HUD/Ajuda"));
  // The first listener hides the very panel that holds the button, yet the second must still run
  // and open the link.
  ASSERT_TRUE(ui.click("HUD/Ajuda").ok());
  world->frame();
  EXPECT_FALSE(active("HUD/Ajuda"));
  EXPECT_EQ(world->app().openedUrls(), std::vector<std::string>{"https://example.com/regras"});

  // Anything but a web address is refused, never handed to the system.
  auto* link = world->findObjectOfType<OpenLink>(true);
  for (const char* bad : {"", "file:///etc/passwd", "https://x.org/a b", "javascript:alert(1)"}) {
    link->linkToOpen = bad;
    link->OpenTheLink();
  }
  // The one entry is from the click above; each of the four refusals logs a line instead.
  EXPECT_EQ(world->app().openedUrls().size(), 1u);
  EXPECT_EQ(world->log().count("not opened"), 4u);
}

}  // namespace
}  // namespace motorua
