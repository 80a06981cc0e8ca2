/*
 * Checks the input system through a real World: each test injects events, advances frames and
 * reads the queries. Nothing injected is visible until the next world.frame(), so the frame calls
 * mark the points at which state may change. The key name tables are tested on their own, without
 * a world.
 */
#include <gtest/gtest.h>

#include "platform/core/World.h"
#include "platform/input/Input.h"

namespace motorua {
namespace {

// Each test gets a fresh world, so no held key or touch carries over from another test.
class InputTest : public ::testing::Test {
 protected:
  // Must be declared before input, whose initializer uses it.
  World world;
  Input& input = world.systemOrAdd<Input>();
};

TEST_F(InputTest, KeyDownLastsExactlyOneFrameWhileHeldLasts) {
  input.keyDown(Key::R);
  EXPECT_FALSE(input.held(Key::R)) << "injection waits for the input stage";
  world.frame();
  EXPECT_TRUE(input.held(Key::R));
  EXPECT_TRUE(input.wentDown(Key::R));
  world.frame();
  EXPECT_TRUE(input.held(Key::R));
  EXPECT_FALSE(input.wentDown(Key::R));
  input.keyDown(Key::R);  // auto-repeat while held is not a new press
  world.frame();
  EXPECT_FALSE(input.wentDown(Key::R));
  input.keyUp(Key::R);
  world.frame();
  EXPECT_FALSE(input.held(Key::R));
  EXPECT_TRUE(input.wentUp(Key::R));
  world.frame();
  EXPECT_FALSE(input.wentUp(Key::R));
}

// Both events are applied in one input stage. The release must not wipe the down edge, or quick
// taps would be lost to game code that polls once per frame.
TEST_F(InputTest, TapWithinOneFrameReadsAsDownAndUp) {
  input.keyDown(Key::Space);
  input.keyUp(Key::Space);
  world.frame();
  EXPECT_TRUE(input.wentDown(Key::Space));
  EXPECT_TRUE(input.wentUp(Key::Space));
  EXPECT_FALSE(input.held(Key::Space));
}

// Covers mixed case, aliases and names that must give no key.
TEST(KeyNames, NamesAndAliases) {
  struct Case {
    const char* name;
    std::optional<Key> key;
  } cases[] = {
      {"a", Key::A},
      {"R", Key::R},
      {"7", Key::Digit7},
      {"space", Key::Space},
      {"Escape", Key::Escape},
      {"back", Key::Escape},
      {"return", Key::Enter},
      {"left shift", Key::LeftShift},
      {"UpArrow", Key::Up},
      {"f12", Key::F12},
      {"none", std::nullopt},
      {"", std::nullopt},
      {"joystick", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(keyFromName(c.name), c.key) << c.name;
  // The round trip catches an empty or duplicated entry in the name table, which would come back
  // as no key or as a different one.
  for (int i = 1; i < kKeyCount; ++i)
    EXPECT_EQ(keyFromName(keyName(static_cast<Key>(i))), static_cast<Key>(i)) << i;
}

TEST_F(InputTest, MouseAxesAreThisFramesMotionOnly) {
  // Sets a known starting position; the motion from the origin to here belongs to this first frame
  // and is gone by the next.
  input.pointerMove({100, 100});
  world.frame();
  input.pointerMove({110, 95});
  input.pointerMove({130, 90});
  world.frame();
  // Two moves in one frame add up: x gives 10 + 20 = 30 and y gives -5 - 5 = -10 pixels.
  EXPECT_FLOAT_EQ(input.axis("Mouse X"), 30 * Input::kMouseAxisPerPixel);
  EXPECT_FLOAT_EQ(input.axis("Mouse Y"), -10 * Input::kMouseAxisPerPixel);
  EXPECT_EQ(input.mousePosition(), (Vec2{130, 90}));
  world.frame();
  EXPECT_EQ(input.axis("Mouse X"), 0);
  EXPECT_EQ(input.axis("Mouse Y"), 0);
  EXPECT_EQ(input.axis("No Such Axis"), 0);
}

TEST_F(InputTest, KeyboardAxesRampSnapOnReversalAndFallBack) {
  // 1/60 s frames: 3 units per second is 0.05 a frame.
  input.keyDown(Key::W);
  world.frame();
  EXPECT_NEAR(input.axis("Vertical"), 0.05f, 1e-5);
  EXPECT_EQ(input.axisRaw("Vertical"), 1);
  // Without the clamp, 31 frames at 0.05 would reach 1.55.
  world.runFrames(30);
  EXPECT_EQ(input.axis("Vertical"), 1) << "clamped at 1";
  input.keyUp(Key::W);
  input.keyDown(Key::Down);
  world.frame();
  // The value was 1, so a ramp without the snap would read 0.95 here.
  EXPECT_NEAR(input.axis("Vertical"), -0.05f, 1e-5) << "snaps through 0 on reversal";
  input.keyUp(Key::Down);
  world.frame();
  // One frame of gravity removes exactly the 0.05 that one frame of ramp added.
  EXPECT_EQ(input.axis("Vertical"), 0);
  input.keyDown(Key::A);
  input.keyDown(Key::Right);
  world.frame();
  EXPECT_EQ(input.axisRaw("Horizontal"), 0) << "opposite keys cancel";
}

TEST_F(InputTest, TouchesKeepFingerIdsPhasesAndDeltas) {
  input.touchBegin(3, {10, 10});
  input.touchBegin(7, {500, 300});
  world.frame();
  ASSERT_EQ(input.touchCount(), 2);
  EXPECT_EQ(input.touch(0).fingerId, 3);
  EXPECT_EQ(input.touch(1).fingerId, 7);
  EXPECT_EQ(input.touch(0).phase, TouchPhase::Began);

  input.touchMove(7, {520, 290});
  world.frame();
  // Finger 3 sent no event this frame, so its Began phase must give way to Stationary.
  EXPECT_EQ(input.touch(0).phase, TouchPhase::Stationary);
  EXPECT_EQ(input.touch(0).deltaPosition, (Vec2{0, 0}));
  EXPECT_EQ(input.touch(1).phase, TouchPhase::Moved);
  EXPECT_EQ(input.touch(1).deltaPosition, (Vec2{20, -10}));

  input.touchEnd(3, {12, 10});
  world.frame();
  ASSERT_EQ(input.touchCount(), 2) << "an ended touch is listed in the frame it ends";
  EXPECT_EQ(input.touch(0).phase, TouchPhase::Ended);
  world.frame();
  ASSERT_EQ(input.touchCount(), 1);
  EXPECT_EQ(input.touch(0).fingerId, 7);
  // Only index 0 is left once the ended touch has been dropped.
  EXPECT_THROW((void)input.touch(1), MissingReference);

  // The same finger id may begin again once its touch ended.
  input.touchBegin(3, {40, 40});
  input.touchBegin(7, {0, 0});  // ignored: finger 7 is still down
  world.frame();
  ASSERT_EQ(input.touchCount(), 2);
  // Finger 3 is appended again as a new touch, so it now comes after finger 7.
  EXPECT_EQ(input.touch(1).fingerId, 3);
  // The ignored second begin must not move the live touch to {0, 0}.
  EXPECT_EQ(input.touch(0).position, (Vec2{520, 290}));
}

TEST_F(InputTest, PointerChangesListThisFramesDownsMovesAndUps) {
  input.pointerDown(MouseButton::Left, {5, 5});
  input.pointerDown(MouseButton::Right, {5, 5});  // only the left button is a UI pointer
  input.touchBegin(2, {50, 60});
  world.frame();
  ASSERT_EQ(input.pointerChanges().size(), 2u);
  EXPECT_EQ(input.pointerChanges()[0].pointerId, Input::kMousePointer);
  EXPECT_EQ(input.pointerChanges()[1].pointerId, 2);
  // The right button still sets its own state although it adds no pointer change.
  EXPECT_TRUE(input.mouseWentDown(MouseButton::Right));
  // The move is listed only because the left button is still held from the frame before.
  input.pointerMove({9, 9});
  input.touchEnd(2, {50, 60});
  world.frame();
  ASSERT_EQ(input.pointerChanges().size(), 2u);
  EXPECT_EQ(input.pointerChanges()[0].kind, PointerChange::Kind::Move);
  EXPECT_EQ(input.pointerChanges()[1].kind, PointerChange::Kind::Up);
  world.frame();
  EXPECT_TRUE(input.pointerChanges().empty());
}

TEST_F(InputTest, ReleaseAllLetsGoOfEverythingHeld) {
  input.keyDown(Key::W);
  input.pointerDown(MouseButton::Left, {1, 1});
  input.touchBegin(0, {2, 2});
  // The presses have to be applied first, since releaseAll looks at the current state and not at
  // queued events.
  world.frame();
  input.releaseAll();
  world.frame();
  EXPECT_FALSE(input.held(Key::W));
  EXPECT_TRUE(input.wentUp(Key::W));
  EXPECT_FALSE(input.mouseHeld(MouseButton::Left));
  // The canceled touch stays listed for this one frame, as an ended one does.
  ASSERT_EQ(input.touchCount(), 1);
  EXPECT_EQ(input.touch(0).phase, TouchPhase::Canceled);
}

}  // namespace
}  // namespace motorua
