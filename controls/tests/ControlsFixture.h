#pragma once
// Fixtures for the controls tests: the kit's UI fixture with the driving-controls HUD built in
// code (hold buttons, a floating joystick whose deflection a test sets) and a bike controller
// that only receives the input.

#include <gtest/gtest.h>

#include <string>

#include "bike/MotoController.h"
#include "controls/MobileButtonHandler.h"
#include "controls/MobileController0.h"
#include "platform/ui/Joystick.h"
#include "testkit/Near.h"
#include "testkit/Ui.h"

namespace motorua::test {

/// A floating joystick held at a deflection the test chooses.
class TestStick : public FloatingJoystick {
 public:
  void set(float h, float v) { input_ = {h, v}; }
};

/// A fixed joystick held at a deflection the test chooses.
class TestFixedStick : public FixedJoystick {
 public:
  void set(float h, float v) { input_ = {h, v}; }
};

/// The UI model alone, for the HUD's parts that need no bike.
using UiWorld = UiFixture;

/// The HUD of both layouts and a bike that takes its input.
class DrivingControls : public UiFixture {
 protected:
  GameObject* hud = nullptr;
  MobileButtonHandler *forward, *backward, *left, *right, *wheelie, *wheelie1, *stoppie;
  TestStick* stick = nullptr;
  MotoController* bike = nullptr;
  MobileController0* controls = nullptr;

  void SetUp() override { build(true); }

  void build(bool withJoystick) {
    hud = &makeCanvas("HUD");
    forward = &button("Forward", "", +1, {1100, 100}, "w");
    backward = &button("Backward", "Backward", -1, {1000, 100}, "s");
    left = &button("Left", "Left", -1, {100, 100}, "a");
    right = &button("Right", "Right", +1, {220, 100}, "d");
    wheelie = &button("Wheelie", "", +1, {1100, 250}, "space");
    wheelie1 = &button("Wheelie1", "", +1, {1000, 250}, "");
    stoppie = &button("Stoppie", "", +1, {900, 250}, "left shift");
    if (withJoystick) {
      GameObject& s = image(*hud, "Joystick", Placement::screen({200, 200}, {300, 300}));
      stick = &s.addComponent<TestStick>();
    }
    GameObject& b = world.createObject("Moto");
    bike = &b.addComponent<MotoController>();
    bike->steering.steerControls = {3, 3};
    controls = &b.addComponent<MobileController0>();
    controls->forward = forward;
    controls->wheelie = wheelie;
    controls->wheelie1 = wheelie1;
    controls->stoppie = stoppie;
  }

  MobileButtonHandler& button(const std::string& name, const std::string& tag, int direction,
                              Vec2 centre, const char* key) {
    GameObject& go = image(*hud, name, Placement::screen(centre));
    if (!tag.empty()) go.setTag(tag);
    auto& b = go.addComponent<MobileButtonHandler>();
    b.direction = direction;
    b.buttonPress.name = key;
    b.buttonPress.key = keyFromName(key).value_or(Key::None);
    return b;
  }
  static void hold(MobileButtonHandler& b) { b.onPointerDown({}); }
  static void letGo(MobileButtonHandler& b) { b.onPointerUp({}); }
  float accel() const { return bike->customAccelerationAxis; }
  float raw() const { return bike->rawCustomAccelerationAxis.value(); }
  float lean() const { return bike->customLeanAxis.value(); }
  float steer() const { return bike->customSteerAxis; }
};

}  // namespace motorua::test
