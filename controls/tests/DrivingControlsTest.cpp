/*
 * Checks how held buttons and the joystick become the bike's throttle, steering, lean, wheelie and
 * stoppie inputs. The layout tests pick a layout with ChangeControllerMode, hold buttons or set
 * the stick, run frames, and read back what the controller gave the bike. The axes move only when
 * a frame runs, so expected ramps are counted in frames of 1/60 s. Later tests cover the buttons'
 * own state under keys, pointers and hiding, what a layout switch shows and stores under "jm", and
 * how far setup gets when an object it needs is absent.
 */
#include "controls/ControlsTypes.h"
#include "controls/tests/ControlsFixture.h"
#include "platform/core/Content.h"

namespace motorua::test {
namespace {

// ---- joystick layout ----

struct JoystickCase {
  // The first three fields are the input, the rest the expected result. Throttle counts +2 and
  // brake -2, so holding both gives 0.
  bool throttle, brake;
  float vertical;
  float accel;
  bool wheelie, stoppie;
};

// WithParamInterface adds only the parameter; DrivingControls already brings the gtest Test base,
// and TestWithParam would bring a second one.
class JoystickLayout : public DrivingControls,
                       public ::testing::WithParamInterface<JoystickCase> {};

TEST_P(JoystickLayout, ThrottleSumAndWheelieStoppieThresholds) {
  const JoystickCase& c = GetParam();
  controls->ChangeControllerMode(true);
  if (c.throttle) hold(*forward);
  if (c.brake) hold(*backward);
  // Only the stick's vertical part is set, so it can affect nothing but the wheelie and stoppie
  // flags checked below.
  stick->set(0, c.vertical);
  world.frame();
  EXPECT_EQ(accel(), c.accel);
  EXPECT_EQ(raw(), c.accel) << "the published value is the same sum";
  EXPECT_EQ(bike->wheelieInput, c.wheelie);
  EXPECT_EQ(bike->stoppieInput, c.stoppie);
}

// Both thresholds are strict: -0.5 and 0.5 ask for nothing, -0.51 asks for a wheelie and 0.51 for
// a stoppie. The value 0.5 is exact in binary floating point, so the boundary rows really test the
// boundary. The last row also shows that a stoppie request leaves the throttle sum at 2.
INSTANTIATE_TEST_SUITE_P(Controls, JoystickLayout,
                         ::testing::Values(JoystickCase{true, false, 0, 2, false, false},
                                           JoystickCase{false, true, 0, -2, false, false},
                                           JoystickCase{true, true, 0, 0, false, false},
                                           JoystickCase{false, false, -0.5f, 0, false, false},
                                           JoystickCase{false, false, -0.51f, 0, true, false},
                                           JoystickCase{false, false, 0.5f, 0, false, false},
                                           JoystickCase{true, false, 0.51f, 2, false, true}));

// Each frame moves steering and lean by 2.5 x dt of the remaining gap to the stick, so the steps
// shrink as they get closer. With the stick at 1 the first frame gives 0.0417 and the second
// 0.0417 + 0.9583 x 0.0417 = 0.0816.
TEST_F(DrivingControls, JoystickEasesSteeringAndLeanTowardTheStick) {
  controls->ChangeControllerMode(true);
  stick->set(1, 0);
  world.frame(1.0 / 60);
  float k = 2.5f / 60;
  EXPECT_NEAR(lean(), k, 1e-6f);
  EXPECT_NEAR(steer(), k, 1e-6f);
  world.frame(1.0 / 60);
  EXPECT_NEAR(lean(), k + (1 - k) * k, 1e-6f);
  EXPECT_NEAR(steer(), k + (1 - k) * k, 1e-6f);
  // The longest frame (1/3 s) closes 5/6 of the gap.
  float before = lean();
  // The new target is on the other side of 0. From 0.0816 the gap is -0.4816, and 5/6 of it leads
  // to about -0.32, short of the target with no overshoot.
  stick->set(-0.4f, 0);
  world.frame(1.0 / 3);
  EXPECT_NEAR(lean(), before + (-0.4f - before) * (2.5f / 3), 1e-6f);
  EXPECT_NEAR(steer(), lean(), 1e-6f);
}

// ---- the button layout's ramp ----

struct RampCase {
  // The sign of instruction is the direction and its size the number of buttons on that side; 0
  // means let go. Sensitivity sets the speed away from rest, gravity the speed back to 0, and
  // isRaw skips the ramp altogether.
  int instruction;
  float axis, sensitivity, gravity;
  bool isRaw;
  float expected;
};

class Ramp : public DrivingControls, public ::testing::WithParamInterface<RampCase> {};

TEST_P(Ramp, MobileInputStoresAndReturnsTheRampedAxis) {
  const RampCase& c = GetParam();
  world.frame(1.0 / 60);  // the ramp steps by the frame time
  // MobileInput writes the new value back through this argument as well as returning it, so it
  // needs a variable of its own; the case itself is const.
  float axis = c.axis;
  float out = controls->MobileInput(c.instruction, axis, c.sensitivity, c.gravity, c.isRaw);
  EXPECT_NEAR(out, c.expected, 1e-6f);
  EXPECT_EQ(axis, out);
}

// At 1/60 s, instruction 2 with sensitivity 3 adds 2 x 2 x 3 / 60 = 0.2, taking -0.5 to -0.3.
// Gravity 6 would take 0.1 off 0.05, so the result stops at 0. In the raw rows the starting axis
// has no influence, and the result may go beyond 1.
INSTANTIATE_TEST_SUITE_P(
    Controls, Ramp,
    ::testing::Values(RampCase{1, 0, 3, 3, false, 0.1f},       // 2 x 3 per second
                      RampCase{-1, 0, 3, 3, false, -0.1f},     // the other side
                      RampCase{1, 0.95f, 3, 3, false, 1},      // stops at 1
                      RampCase{2, -0.5f, 3, 3, false, -0.3f},  // both of one side add up
                      RampCase{0, 0.5f, 3, 3, false, 0.45f},   // falls by gravity x dt
                      RampCase{0, -0.5f, 3, 3, false, -0.45f},
                      RampCase{0, 0.05f, 3, 6, false, 0},  // never crosses 0
                      RampCase{0, -0.05f, 3, 6, false, 0},
                      RampCase{1, 0.3f, 3, 3, true, 2},  // raw: twice the instruction
                      RampCase{-1, 0.3f, 3, 3, true, -2}, RampCase{0, 0.7f, 3, 3, true, 0}));

// ---- button layout ----

struct ButtonCase {
  // The flags stand for forward, backward, wheelie, wheelie1 and stoppie, in the order the test
  // holds them.
  bool f, b, w, w1, s;
  float accel;
  bool wheelie, stoppie;
};

class ButtonLayout : public DrivingControls, public ::testing::WithParamInterface<ButtonCase> {};

TEST_P(ButtonLayout, ThrottleIsTheUnclampedSumAndFlagsFollowTheirButtons) {
  const ButtonCase& c = GetParam();
  // The layout is chosen before the buttons are held, since the switch turns some of their objects
  // on or off.
  controls->ChangeControllerMode(false);
  if (c.f) hold(*forward);
  if (c.b) hold(*backward);
  if (c.w) hold(*wheelie);
  if (c.w1) hold(*wheelie1);
  if (c.s) hold(*stoppie);
  world.frame();
  EXPECT_EQ(accel(), c.accel);
  EXPECT_EQ(raw(), c.accel);
  EXPECT_EQ(bike->wheelieInput, c.wheelie);
  EXPECT_EQ(bike->stoppieInput, c.stoppie);
}

// Wheelie adds nothing to the throttle and only sets its flag, while wheelie1 adds throttle
// without setting the flag. In the third row forward gives 2 and wheelie1 with stoppie another 4,
// hence 6. With all five held, backward takes 2 off again and leaves 4.
INSTANTIATE_TEST_SUITE_P(
    Controls, ButtonLayout,
    ::testing::Values(ButtonCase{true, false, false, false, false, 2, false, false},
                      ButtonCase{true, true, false, false, false, 0, false, false},
                      ButtonCase{true, false, false, true, true, 6, false, true},
                      ButtonCase{false, true, true, false, false, -2, true, false},
                      ButtonCase{false, false, true, false, false, 0, true, false},
                      ButtonCase{true, true, true, true, true, 4, true, true}));

TEST_F(DrivingControls, SteerButtonRampsUpThenFallsBackWithoutCrossingZero) {
  controls->ChangeControllerMode(false);
  hold(*right);
  float last = 0;
  // Steering gains 0.1 a frame and reaches 1 on the tenth; the last two frames check that it stays
  // there.
  for (int i = 1; i <= 12; ++i) {
    world.frame(1.0 / 60);
    float want = std::min(1.0f, last + 0.1f);  // 6 x dt at sensitivity 3
    EXPECT_NEAR(steer(), want, 1e-5f) << "frame " << i;
    EXPECT_NEAR(lean(), want, 1e-5f) << "the published lean ramps the same way";
    // The next expected value starts from the measured one, so rounding errors do not add up over
    // the loop.
    last = steer();
  }
  EXPECT_EQ(steer(), 1);
  letGo(*right);
  // Falling from 1 at 0.05 a frame takes 20 frames; the other five check that it rests at 0 and
  // does not swing to the far side.
  for (int i = 0; i < 25; ++i) {
    world.frame(1.0 / 60);
    float want = std::max(0.0f, last - 0.05f);  // gravity 3 x dt
    EXPECT_NEAR(steer(), want, 1e-5f);
    EXPECT_GE(steer(), 0);
    EXPECT_GE(lean(), 0);
    last = steer();
  }
  EXPECT_EQ(steer(), 0);
}

TEST_F(DrivingControls, LeftAndRightTogetherAreLikeNeither) {
  controls->ChangeControllerMode(false);
  hold(*left);
  // Three frames at 0.1 each bring the steering to -0.3. Once right is held too, the two
  // directions cancel and the fall of 0.05 takes over.
  world.runFrames(3);
  EXPECT_NEAR(steer(), -0.3f, 1e-5f);
  hold(*right);
  world.frame(1.0 / 60);
  EXPECT_NEAR(steer(), -0.25f, 1e-5f) << "returns toward 0 at the gravity rate";
}

TEST_F(DrivingControls, LayoutSwitchKeepsSteeringAndLean) {
  controls->ChangeControllerMode(false);
  hold(*left);
  world.runFrames(5);
  letGo(*left);
  // No frame has run since the button was let go, so both values are still at their held level,
  // about -0.5. The first joystick frame must ease on from there toward the centred stick, to
  // about -0.479, and not restart at 0.
  float s = steer(), l = lean();
  controls->ChangeControllerMode(true);
  stick->set(0, 0);
  world.frame(1.0 / 60);
  EXPECT_NEAR(steer(), s - s * 2.5f / 60, 1e-6f);
  EXPECT_NEAR(lean(), l - l * 2.5f / 60, 1e-6f);
}

// ---- hold buttons ----

TEST_F(DrivingControls, KeyHoldsTheButtonOnlyWhileNoPointerDoes) {
  input.keyDown(Key::W);
  world.frame();
  EXPECT_EQ(forward->buttonPressed, 1) << "the key alone holds it";
  hold(*forward);
  input.keyUp(Key::W);
  world.frame();
  EXPECT_EQ(forward->buttonPressed, 1) << "the pointer holds it; the key is not polled";
  input.keyDown(Key::W);
  world.frame();
  // Letting go clears the button at once, without a frame. The key, still down, is only polled in
  // the next frame, which sets it to 1 again.
  letGo(*forward);
  EXPECT_EQ(forward->buttonPressed, 0);
  world.frame();
  EXPECT_EQ(forward->buttonPressed, 1) << "after the pointer lets go the key holds it again";
  input.keyUp(Key::W);
  world.frame();
  EXPECT_EQ(forward->buttonPressed, 0);
}

TEST_F(UiWorld, AnUnknownKeyNameIsNoKeyAndSaysSo) {
  registerControlsTypes(world.types());
  auto loaded = world.content().instantiateText(
      R"({"name": "Hold", "components": [{"type": "MobileButtonHandler", "direction": 1,
                                             "buttonPress": "hyperspace"}]})",
      "hold.json", nullptr);
  ASSERT_TRUE(loaded.ok()) << loaded.error()[0].describe();
  const auto& made = loaded.value();
  ASSERT_EQ(made.size(), 1u);
  auto* b = made[0]->getComponent<MobileButtonHandler>();
  EXPECT_EQ(b->buttonPress.key, Key::None);
  EXPECT_TRUE(world.log().contains("unknown key \"hyperspace\"", LogLevel::Warning));
  // H is the first letter of the unknown name; pressing it shows that the button did not fall back
  // to some similar key.
  input.keyDown(Key::H);
  world.frame();
  EXPECT_EQ(b->buttonPressed, 0);
}

TEST_F(DrivingControls, NoKeyIsNeverHeld) {
  // Space is the wheelie button's key, which proves that the key press arrived; wheelie1 has no
  // key and must not react to it.
  input.keyDown(Key::Space);
  world.frame();
  EXPECT_EQ(wheelie1->buttonPressed, 0);
  EXPECT_EQ(wheelie->buttonPressed, 1);
}

TEST_F(DrivingControls, LimiterSwapsItsObjectsForExactlyAsLongAsAPointerHolds) {
  GameObject& limita = world.createObject("Limita");
  GameObject& padrao = world.createObject("SomPadrão");
  // The limiter object starts hidden and the normal one shown, which is the state that letting go
  // must restore.
  limita.setActive(false);
  forward->Limiter = true;
  forward->Limita = &limita;
  forward->SomPadrão = &padrao;
  input.keyDown(Key::W);
  world.frame();
  EXPECT_FALSE(limita.activeSelf()) << "the key does not swap them";
  EXPECT_TRUE(padrao.activeSelf());
  input.keyUp(Key::W);
  hold(*forward);
  // No frame runs between hold and this check, so the swap belongs to the pointer press itself and
  // not to the per-frame key poll.
  EXPECT_TRUE(limita.activeSelf());
  EXPECT_FALSE(padrao.activeSelf());
  letGo(*forward);
  EXPECT_FALSE(limita.activeSelf());
  EXPECT_TRUE(padrao.activeSelf());
}

// A finger holds the throttle through the UI; hiding the HUD must not leave it held.
TEST_F(DrivingControls, HiddenHeldButtonLetsGoAndStaysReleased) {
  controls->ChangeControllerMode(true);
  GameObject& limita = world.createObject("Limita");
  GameObject& padrao = world.createObject("SomPadrão");
  limita.setActive(false);
  forward->Limiter = true;
  forward->Limita = &limita;
  forward->SomPadrão = &padrao;
  // This point lies on the throttle button, so the press travels through the UI and not through
  // the fixture's hold().
  input.touchBegin(3, {1100, 100});
  world.frame();
  ASSERT_EQ(forward->buttonPressed, 1);
  EXPECT_EQ(accel(), 2);
  EXPECT_TRUE(limita.activeSelf());

  hud->setActive(false);
  world.frame();
  EXPECT_EQ(accel(), 0) << "the throttle is off in the very next frame";
  EXPECT_EQ(forward->buttonPressed, 0);
  EXPECT_FALSE(forward->stop);
  EXPECT_FALSE(limita.activeSelf()) << "the limiter objects are swapped back";
  EXPECT_TRUE(padrao.activeSelf());

  hud->setActive(true);
  // Several frames run with the finger still down, so a late re-press would show up too. It takes
  // a new touch to hold the button again.
  world.runFrames(3);
  EXPECT_EQ(forward->buttonPressed, 0) << "the finger still down does not hold it again";
  EXPECT_EQ(accel(), 0);
}

TEST_F(DrivingControls, HiddenButtonHeldByItsKeyLetsGo) {
  controls->ChangeControllerMode(true);
  input.keyDown(Key::S);
  world.frame();
  ASSERT_EQ(accel(), -2);
  // Only the button is hidden here. The controller keeps running and reads 0 from it, although S
  // is still down.
  backward->gameObject().setActive(false);
  world.frame();
  EXPECT_EQ(backward->buttonPressed, 0);
  EXPECT_EQ(accel(), 0);
}

// ---- layouts ----

TEST_F(DrivingControls, ButtonLayoutShowsTheFourButtonsAndStoresZero) {
  // Forward, backward and wheelie1 belong to both layouts, so a switch must not touch them. Hiding
  // two beforehand makes any unwanted activation visible.
  forward->gameObject().setActive(false);  // left as they were by the switch
  wheelie1->gameObject().setActive(false);
  controls->ChangeControllerMode(true);
  // The default of -1 tells a missing entry apart from a stored 0 or 1.
  EXPECT_EQ(world.prefs().getInt("jm", -1), 1);
  for (auto* b : {left, right, wheelie, stoppie}) EXPECT_FALSE(b->gameObject().activeSelf());
  EXPECT_TRUE(stick->gameObject().activeSelf());

  controls->ChangeControllerMode(false);
  EXPECT_FALSE(controls->isJoystick);
  EXPECT_EQ(world.prefs().getInt("jm", -1), 0);
  for (auto* b : {left, right, wheelie, stoppie}) EXPECT_TRUE(b->gameObject().activeSelf());
  EXPECT_FALSE(stick->gameObject().activeSelf());
  EXPECT_FALSE(forward->gameObject().activeSelf());
  EXPECT_TRUE(backward->gameObject().activeSelf());
  EXPECT_FALSE(wheelie1->gameObject().activeSelf());
}

TEST_F(DrivingControls, NoLayoutIsAppliedWhileThereIsNoLocalBike) {
  // Frames alone neither choose a layout nor store one; that waits until a local bike exists.
  world.runFrames(3);
  EXPECT_FALSE(controls->isJoystick);
  EXPECT_TRUE(left->gameObject().activeSelf());
  EXPECT_FALSE(world.prefs().hasKey("jm"));
}

// Builds the same fixture without the joystick, so a layout switch runs into the empty reference.
class NoJoystick : public DrivingControls {
 protected:
  void SetUp() override { build(false); }
};

TEST_F(NoJoystick, LayoutFlagChangesEvenWhenTheJoystickIsMissing) {
  controls->isJoystick = true;
  // The switch sets its flag first, then needs the joystick, and stores "jm" after that. The
  // exception therefore leaves the flag changed and the preference unwritten.
  EXPECT_THROW(controls->ChangeControllerMode(false), MissingReference);
  EXPECT_FALSE(controls->isJoystick);
  EXPECT_FALSE(world.prefs().hasKey("jm"));
}

TEST_F(UiWorld, CreationStopsAtTheFirstTaggedButtonNotFound) {
  GameObject& back = world.createObject("Backward");
  back.setTag("Backward");
  back.addComponent<MobileButtonHandler>();
  // This button exists and could be found, so an empty right field can only mean that the lookups
  // ended before reaching it. The bike component is present for the same reason.
  GameObject& r = world.createObject("Right");
  r.setTag("Right");
  r.addComponent<MobileButtonHandler>();
  GameObject& b = world.createObject("Moto");
  b.addComponent<MotoController>();
  auto& c = b.addComponent<MobileController0>();
  EXPECT_TRUE(c.backward);
  EXPECT_FALSE(c.right) << "looked up after the missing \"Left\"";
  EXPECT_FALSE(c.motoController);
  EXPECT_TRUE(world.log().contains("\"Left\"", LogLevel::Error));
}

}  // namespace
}  // namespace motorua::test
