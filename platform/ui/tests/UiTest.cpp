/*
 * Drives the UI as a player would, by feeding mouse and touch input or queueing scripted actions,
 * running a frame and then comparing the journal or widget state. Input takes effect only when the
 * frame reaches the input stage, so each test needs world.frame() between an action and its check.
 * Hit tests are the exception: they ask the Ui directly and see layout changes at once. Taking the
 * journal also empties it, so every comparison covers just the events since the previous one. The
 * expected coordinates follow from a 1280 x 720 reference screen with y pointing up.
 */
#include <gtest/gtest.h>

#include "platform/ui/Joystick.h"
#include "testkit/Ui.h"

namespace motorua::test {
namespace {

// ---- press, release and click ----

class ButtonEvents : public UiFixture {
 protected:
  // Centre of the 1280 x 720 screen, 200 x 100.
  Button& b = button(makeCanvas("HUD"), "Go", {.size = {200, 100}});
  // The button spans x 540 to 740 and y 310 to 410, so the first point is its centre and the
  // second lies well outside.
  static constexpr Vec2 kInside{640, 360}, kOutside{100, 100};
};

// A click needs both the press and the release on the button, and it comes after the release.
// Dragging out or cancelling still delivers the release, so a press is always paired in these
// cases.
TEST_F(ButtonEvents, OrderAndCountsForEachWayOfPressing) {
  struct Case {
    const char* what;
    std::function<void(Input&)> down, up;
    Journal expected;
  } cases[] = {
      {"mouse up inside",
       [](Input& i) { i.pointerDown(MouseButton::Left, kInside); },
       [](Input& i) { i.pointerUp(MouseButton::Left, kInside); },
       {"Go.press", "Go.release", "Go.click"}},
      {"mouse dragged out before up",
       [](Input& i) { i.pointerDown(MouseButton::Left, kInside); },
       [](Input& i) {
         i.pointerMove(kOutside);
         i.pointerUp(MouseButton::Left, kOutside);
       },
       {"Go.press", "Go.release"}},
      {"touch up inside",
       [](Input& i) { i.touchBegin(4, kInside); },
       [](Input& i) {
         // Ends at (660, 370), off the centre but still on the button, so it counts as a click.
         i.touchEnd(4, kInside + Vec2{20, 10});
       },
       {"Go.press", "Go.release", "Go.click"}},
      {"touch cancelled",
       [](Input& i) { i.touchBegin(4, kInside); },
       [](Input& i) { i.touchCancel(4); },
       {"Go.press", "Go.release"}},
      {"down outside, up inside",
       [](Input& i) { i.touchBegin(1, kOutside); },
       [](Input& i) {
         // The finger went down on nothing, so nothing is held, and sliding onto the button does
         // not press it.
         i.touchMove(1, kInside);
         i.touchEnd(1, kInside);
       },
       {}},
      {"right button",
       [](Input& i) { i.pointerDown(MouseButton::Right, kInside); },
       [](Input& i) { i.pointerUp(MouseButton::Right, kInside); },
       {}},
  };
  for (const Case& c : cases) {
    c.down(input);
    EXPECT_TRUE(journal.empty()) << c.what << ": events wait for the input stage";
    world.frame();
    c.up(input);
    world.frame();
    // A second frame after the release shows that no event arrives late or twice.
    world.frame();
    EXPECT_EQ(take(), c.expected) << c.what;
    // The cases share one button, so each must leave it unpressed for the next.
    EXPECT_FALSE(b.pressed()) << c.what;
  }
}

TEST_F(ButtonEvents, HeldWhilePressedAndPressAndReleaseInSeparateFrames) {
  input.touchBegin(0, kInside);
  world.frame();
  EXPECT_TRUE(b.pressed());
  EXPECT_EQ(take(), (Journal{"Go.press"}));
  // Holding repeats nothing: the press is reported once, and pressed() carries the state until the
  // release.
  world.runFrames(3);
  EXPECT_TRUE(journal.empty());
  input.touchEnd(0, kInside);
  world.frame();
  EXPECT_EQ(take(), (Journal{"Go.release", "Go.click"}));
}

TEST_F(ButtonEvents, NotInteractableOrDisabledTakesNothing) {
  b.interactable = false;
  input.touchBegin(0, kInside);
  // Down and up arrive before the same frame, so both are dispatched in it.
  input.touchEnd(0, kInside);
  world.frame();
  // Queueing succeeds although the button takes no input. The call checks that the object is
  // active and has the widget, while interactable matters only at dispatch.
  ASSERT_TRUE(ui.click("HUD/Go").ok());
  world.frame();
  EXPECT_TRUE(journal.empty());
  b.interactable = true;
  // Disables the component and leaves the object active, so the path still resolves.
  b.setEnabled(false);
  ASSERT_TRUE(ui.click("HUD/Go").ok());
  world.frame();
  EXPECT_TRUE(journal.empty());
}

TEST_F(ButtonEvents, ScriptedActionsByPath) {
  ASSERT_TRUE(ui.click("HUD/Go").ok());
  // Scripted actions wait for the input stage just like real input.
  EXPECT_TRUE(journal.empty());
  world.frame();
  EXPECT_EQ(take(), (Journal{"Go.press", "Go.release", "Go.click"}));

  ASSERT_TRUE(ui.press("HUD/Go").ok());
  world.frame();
  EXPECT_EQ(take(), (Journal{"Go.press"}));
  EXPECT_TRUE(b.pressed());
  ASSERT_TRUE(ui.release("HUD/Go").ok());
  world.frame();
  // The scripted release lands on the button's centre, inside it, so it completes a click even
  // though the press came a frame earlier.
  EXPECT_EQ(take(), (Journal{"Go.release", "Go.click"}));

  EXPECT_FALSE(ui.click("HUD/Nothing").ok());
  EXPECT_FALSE(ui.click("HUD").ok()) << "the canvas itself takes no pointer";
  b.gameObject().setActive(false);
  auto r = ui.click("HUD/Go");
  // An ASSERT, because the error text below exists only on a failed result.
  ASSERT_FALSE(r.ok());
  // The message has to name the path, so that a failing script can be traced.
  EXPECT_NE(r.error().find("HUD/Go"), std::string::npos);
}

TEST_F(ButtonEvents, ButtonHiddenByAnEarlierClickInTheSameDispatchGetsNoClick) {
  Button& second = button(*b.gameObject().parent(), "Second", {.position = {0, 200}});
  // Both clicks are queued while both buttons are visible. The first one's listener then hides
  // Second, so its action has to find the object inactive when its turn comes, not when it was
  // queued.
  b.onClick.addListener([&] { second.gameObject().setActive(false); });
  ASSERT_TRUE(ui.click("HUD/Go").ok());
  ASSERT_TRUE(ui.click("HUD/Second").ok());  // queued while Second is still shown
  world.frame();
  // Second gets no press or release either, not only no click.
  EXPECT_EQ(take(), (Journal{"Go.press", "Go.release", "Go.click"}));
}

// ---- a held element that is hidden receives its release ----

TEST_F(ButtonEvents, HeldButtonThatIsHiddenOrDisabledGetsItsRelease) {
  // Walks up to the root, which is the HUD canvas, for the case that hides the whole canvas
  // instead of the button.
  GameObject& hud = b.gameObject().parent()->transform().root().gameObject();
  probe(b.gameObject());  // a game handler beside the button, like a hold-to-throttle control
  struct Case {
    const char* what;
    std::function<void()> hide, show;
  } cases[] = {
      {"object deactivated", [&] { b.gameObject().setActive(false); },
       [&] { b.gameObject().setActive(true); }},
      {"canvas deactivated", [&] { hud.setActive(false); }, [&] { hud.setActive(true); }},
      {"button disabled", [&] { b.setEnabled(false); }, [&] { b.setEnabled(true); }},
      {"hidden and shown again in one frame",
       [&] {
         // The button is active again by the time of the dispatch. The release must therefore come
         // from the disabling itself and not from a look at the current state.
         b.gameObject().setActive(false);
         b.gameObject().setActive(true);
       },
       [] {}},
  };
  for (const Case& c : cases) {
    input.touchBegin(1, kInside);
    world.frame();
    // The button and the probe sit on one object, and both receive the press, in the order they
    // were added.
    EXPECT_EQ(take(), (Journal{"Go.press", "Go.down"})) << c.what;
    c.hide();
    world.frame();
    // Both handlers are released, without a click, as the player did not lift the finger on the
    // button.
    EXPECT_EQ(take(), (Journal{"Go.release", "Go.up"})) << c.what;
    EXPECT_FALSE(b.pressed()) << c.what;
    // Shown again before the finger lifts, so the touch ends over a visible button that could
    // react. It must stay silent, because the hold was already given up.
    c.show();
    input.touchEnd(1, kInside);
    world.frame();
    EXPECT_TRUE(take().empty()) << c.what << ": the finger's own release finds nothing held";
  }
}

TEST_F(ButtonEvents, DisabledGameHandlerAlsoReleasesTheButton) {
  PointerProbe& p = probe(b.gameObject());
  input.touchBegin(1, kInside);
  world.frame();
  take();
  // Only the probe is disabled, yet the button beside it is released too: the hold belongs to the
  // object, and losing one handler ends it for all.
  p.setEnabled(false);
  world.frame();
  EXPECT_EQ(take(), (Journal{"Go.release", "Go.up"}));
}

TEST_F(ButtonEvents, DestroyedHeldButtonGetsNothingMore) {
  input.touchBegin(1, kInside);
  world.frame();
  take();
  // Unlike hiding, destroying delivers no release, and the finger lifting afterwards must not
  // reach the dead object.
  world.destroy(b.gameObject());
  input.touchEnd(1, kInside);
  world.frame();
  world.frame();
  EXPECT_TRUE(journal.empty());
}

// ---- hit testing ----

class HitTest : public UiFixture {};

// The corner's pivot is its own bottom-right, placed at (1280 - 20, 20), so the box runs 200 to
// the left and 100 up from there. The bar stretches over the full width and hangs 50 down from the
// top edge.
TEST_F(HitTest, AnchorsAndOffsetsFollowTheScreenSize) {
  GameObject& hud = makeCanvas("HUD");
  // Bottom-right corner, 20 reference pixels in; a bar across the whole top.
  GameObject& corner = element(hud, "Corner",
                               {.anchorMin = {1, 0},
                                .anchorMax = {1, 0},
                                .position = {-20, 20},
                                .size = {200, 100},
                                .pivot = {1, 0}});
  GameObject& bar = element(
      hud, "Bar", {.anchorMin = {0, 1}, .anchorMax = {1, 1}, .size = {0, 50}, .pivot = {0.5f, 1}});
  probe(corner);
  probe(bar);
  struct Case {
    Vec2 screen;
    Vec2 point;
    GameObject* expected;
  } cases[] = {
      // 1280 x 720: scale 1, corner [1060, 1260] x [20, 120], bar y [670, 720].
      {{1280, 720}, {1070, 30}, &corner},
      {{1280, 720}, {1250, 110}, &corner},
      {{1280, 720}, {1050, 30}, nullptr},
      {{1280, 720}, {1265, 30}, nullptr},
      {{1280, 720}, {5, 700}, &bar},
      {{1280, 720}, {1275, 675}, &bar},
      {{1280, 720}, {640, 660}, nullptr},
      // 2560 x 1440: scale 2, corner [2120, 2520] x [40, 240], bar y [1340, 1440].
      {{2560, 1440}, {1070, 30}, nullptr},
      {{2560, 1440}, {2130, 50}, &corner},
      {{2560, 1440}, {2510, 230}, &corner},
      {{2560, 1440}, {2530, 230}, nullptr},
      {{2560, 1440}, {2550, 1350}, &bar},
      {{2560, 1440}, {640, 1330}, nullptr},
  };
  for (const Case& c : cases) {
    input.setScreenSize(c.screen);
    // No frame runs after the size change: the layout is worked out for each query. That is why
    // (1070, 30) hits the corner at 1280 x 720 and misses it at 2560 x 1440.
    EXPECT_EQ(ui.hitTest(c.point), c.expected)
        << c.screen.x << "x" << c.screen.y << " at " << c.point.x << "," << c.point.y;
  }
  input.setScreenSize({2560, 1440});
  auto r = ui.screenRect(corner);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r->min, (Vec2{2120, 40}));
  EXPECT_EQ(r->max, (Vec2{2520, 240}));
}

TEST_F(HitTest, WideScreenBlendsWidthAndHeightScales) {
  GameObject& hud = makeCanvas("HUD");
  GameObject& box = element(hud, "Box", {.size = {100, 100}});
  // The width is 4 times the reference and the height 1 times, so the blend is the geometric mean.
  // The box of 100 becomes 200 pixels, centred at half of 5120.
  input.setScreenSize({1280 * 4, 720});  // scale = sqrt(4 * 1) = 2
  float scale = 0;
  auto r = ui.screenRect(box, &scale);
  ASSERT_TRUE(r.ok());
  EXPECT_FLOAT_EQ(scale, 2);
  EXPECT_FLOAT_EQ(r->size().x, 200);
  EXPECT_EQ(r->center(), (Vec2{2560, 360}));
}

TEST_F(HitTest, TopmostTargetWinsAndChildrenBubbleToTheirHandler) {
  GameObject& low = makeCanvas("Low", 0);
  GameObject& high = makeCanvas("High", 5);
  GameObject& first = makeCanvas("First", 0);  // same order as Low, enabled later: above it
  Button& under = button(low, "Under", {.size = {400, 400}});
  // Covers x 740 to 840, inside Under's 440 to 840, so (790, 360) lies on both and the sort order
  // decides. Later covers 440 to 540 in the same way for the tie.
  Button& over = button(high, "Over", {.position = {150, 0}, .size = {100, 100}});
  Button& later = button(first, "Later", {.position = {-150, 0}, .size = {100, 100}});
  GameObject& label =
      element(under.gameObject(), "Label", {.position = {0, -150}, .size = {50, 50}});
  label.addComponent<Text>().text = "%s{not a format}";
  EXPECT_EQ(ui.hitTest({640, 360}), &under.gameObject());
  EXPECT_EQ(ui.hitTest({790, 360}), &over.gameObject()) << "higher sort order on top";
  EXPECT_EQ(ui.hitTest({490, 360}), &later.gameObject()) << "tie broken by enable order";
  // The label is the topmost target here but handles no pointers, so the search climbs to the
  // button above it.
  EXPECT_EQ(ui.hitTest({640, 210}), &under.gameObject()) << "a label bubbles to its button";

  // A plain image drawn after the button blocks it.
  GameObject& cover = element(low, "Cover", {.size = {50, 50}});
  Image& img = cover.addComponent<Image>();
  // The image is hit first and no object above it handles pointers, so the result is null. The
  // search does not go on to the button underneath.
  EXPECT_EQ(ui.hitTest({640, 360}), nullptr);
  // Clearing the flag takes the image out of hit testing while it stays visible.
  img.raycastTarget = false;
  EXPECT_EQ(ui.hitTest({640, 360}), &under.gameObject());

  // Hidden elements and canvases take nothing.
  over.gameObject().setActive(false);
  EXPECT_EQ(ui.hitTest({790, 360}), &under.gameObject());
  low.setActive(false);
  EXPECT_EQ(ui.hitTest({640, 360}), nullptr);
  high.getComponent<Canvas>()->setEnabled(false);
  // Over is active again and its canvas object is too, so only the disabled Canvas component can
  // keep the point empty. Under is already gone along with Low.
  over.gameObject().setActive(true);
  EXPECT_EQ(ui.hitTest({790, 360}), nullptr) << "a disabled canvas is not UI";
  EXPECT_FALSE(ui.screenRect(over.gameObject()).ok());
}

TEST_F(HitTest, CanvasUnderASceneObjectAndWorldSpaceCanvases) {
  GameObject& bike = world.createObject("Bike");
  // A canvas below an ordinary scene object still counts as a root canvas and is laid out over the
  // whole screen.
  GameObject& hud = world.createObject("CanvasGasolina", &bike);
  hud.addComponent<Canvas>();
  Button& refill = button(hud, "BotaoAbastecer", {});
  EXPECT_EQ(ui.hitTest({640, 360}), &refill.gameObject());
  // The switch works at once, without enabling the canvas again.
  hud.getComponent<Canvas>()->worldSpace = true;
  EXPECT_EQ(ui.hitTest({640, 360}), nullptr);
}

// ---- joysticks ----

class JoystickDrag : public UiFixture {
 protected:
  JoystickDrag() {
    GameObject& hud = makeCanvas("HUD");
    // The floating joystick's area is the left half; its background is 200 wide.
    GameObject& area =
        element(hud, "Area", {.anchorMin = {0, 0}, .anchorMax = {0.5f, 1}, .size = {0, 0}});
    // A fully transparent image still takes pointers, which makes the whole left half a place to
    // start steering without drawing anything.
    area.addComponent<Image>().color = Color::clear();
    stickPtr = &area.addComponent<FloatingJoystick>();
    GameObject& bg = element(area, "Background", {.size = {200, 200}});
    GameObject& knob = element(bg, "Handle", {.size = {60, 60}});
    stick().background = bg.getComponent<RectTransform>();
    stick().handle = knob.getComponent<RectTransform>();
    // Centred at (1280 - 200, 360), so it spans x 980 to 1180 and y 260 to 460, clear of the
    // joystick's area.
    other = &button(hud, "Horn",
                    {.anchorMin = {1, 0.5f},
                     .anchorMax = {1, 0.5f},
                     .position = {-200, 0},
                     .size = {200, 200}});
    world.frame();  // start hides the background
  }
  FloatingJoystick* stickPtr = nullptr;
  FloatingJoystick& stick() { return *stickPtr; }
  Button* other = nullptr;
  GameObject& bg() { return stick().background->gameObject(); }
};

TEST_F(JoystickDrag, FollowsItsOwnFingerOnly) {
  EXPECT_FALSE(bg().activeSelf());
  // The finger on the horn comes first, so a joystick that simply followed the first touch would
  // fail here.
  input.touchBegin(9, {1080, 360});  // a finger on the horn first
  input.touchBegin(5, {300, 300});   // then the steering finger
  world.frame();
  EXPECT_EQ(take(), (Journal{"Horn.press"}));
  EXPECT_EQ(stick().pointerId(), 5);
  EXPECT_TRUE(bg().activeSelf()) << "appears under the finger";
  auto r = ui.screenRect(bg());
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r->center(), (Vec2{300, 300}));
  // The background is centred under the finger, so touching down gives no deflection yet.
  EXPECT_EQ(stick().direction(), (Vec2{0, 0}));

  struct Step {
    int finger;
    Vec2 to;
    Vec2 expected;
  } steps[] = {
      {5, {350, 300}, {0.5f, 0}},
      {9, {1000, 100}, {0.5f, 0}},  // the other finger moves: no change
      {5, {300, 100}, {0, -1}},     // twice the radius: clamped to 1
      {5, {400, 400}, {0.70710678f, 0.70710678f}},
      {5, {270, 340}, {-0.3f, 0.4f}},
  };
  // The direction is the offset from (300, 300) over the radius of 100. (350, 300) gives 0.5, and
  // (400, 400) gives (1, 1), which is too long and is shortened to length 1, keeping its angle.
  for (const Step& s : steps) {
    input.touchMove(s.finger, s.to);
    world.frame();
    EXPECT_NEAR(stick().horizontal(), s.expected.x, 1e-5) << s.to.x << "," << s.to.y;
    EXPECT_NEAR(stick().vertical(), s.expected.y, 1e-5) << s.to.x << "," << s.to.y;
  }
  // The knob sits at direction times radius in reference pixels: (-0.3, 0.4) times 100.
  EXPECT_NEAR(stick().handle->anchoredPosition.x, -30, 1e-3);
  EXPECT_NEAR(stick().handle->anchoredPosition.y, 40, 1e-3);

  input.touchEnd(9, {1000, 100});
  world.frame();
  // The earlier move took this finger out of the horn, and it lifts there.
  EXPECT_EQ(take(), (Journal{"Horn.release"})) << "ended outside the horn: no click";
  EXPECT_NEAR(stick().vertical(), 0.4f, 1e-5) << "the other finger lifting changes nothing";
  input.touchEnd(5, {270, 340});
  world.frame();
  EXPECT_EQ(stick().direction(), (Vec2{0, 0}));
  EXPECT_EQ(stick().pointerId(), Joystick::kNoPointer);
  // Letting go resets everything: direction, pointer id, the visible background and the knob's
  // offset.
  EXPECT_FALSE(bg().activeSelf());
  EXPECT_EQ(stick().handle->anchoredPosition, (Vec2{0, 0}));
}

TEST_F(JoystickDrag, HidingTheJoystickWhileHeldZeroesIt) {
  input.touchBegin(2, {300, 300});
  // Touch and move fall in one frame and are both applied, so the stick reads 80 / 100 = 0.8.
  input.touchMove(2, {380, 300});
  world.frame();
  EXPECT_GT(stick().horizontal(), 0.7f);
  stick().gameObject().setActive(false);
  world.frame();
  // A hidden joystick would otherwise keep steering with its last value, as the finger's own
  // release no longer reaches it.
  EXPECT_EQ(stick().direction(), (Vec2{0, 0}));
}

TEST_F(JoystickDrag, FixedJoystickDeadZoneAndScreenScale) {
  input.setScreenSize({2560, 1440});  // scale 2: the background's radius is 200 pixels
  GameObject& hud = *world.find("HUD");
  GameObject& pad = element(
      hud, "Pad",
      {.anchorMin = {1, 0}, .anchorMax = {1, 0}, .position = {-150, 150}, .size = {200, 200}});
  // A fixed joystick measures from the centre of its own element, so the touch alone deflects it,
  // without a drag.
  auto& fixed = pad.addComponent<FixedJoystick>();
  fixed.deadZone = 0.2f;
  world.frame();
  // Anchor and offset at scale 2: 150 reference pixels in from the right and from the bottom are
  // 300 screen pixels.
  Vec2 centre{2560 - 300, 300};
  struct Case {
    Vec2 offset;
    Vec2 expected;
  } cases[] = {
      {{30, 0}, {0, 0}},  // 0.15 of the radius: inside the dead zone
      {{100, 0}, {0.5f, 0}},
      {{0, -180}, {0, -0.9f}},
      {{-120, 160}, {-0.6f, 0.8f}},
  };
  // Offsets are divided by 200 pixels. 30 gives 0.15, below the dead zone of 0.2, and reads 0,
  // while 100 gives exactly 0.5, so values beyond the dead zone are not rescaled.
  for (const Case& c : cases) {
    input.touchBegin(0, centre + c.offset);
    world.frame();
    EXPECT_NEAR(fixed.horizontal(), c.expected.x, 1e-5) << c.offset.x << "," << c.offset.y;
    EXPECT_NEAR(fixed.vertical(), c.expected.y, 1e-5) << c.offset.x << "," << c.offset.y;
    input.touchEnd(0, centre + c.offset);
    world.frame();
    // Each case ends with the stick centred, so the next one starts from rest.
    EXPECT_EQ(fixed.direction(), (Vec2{0, 0}));
  }
}

}  // namespace
}  // namespace motorua::test
