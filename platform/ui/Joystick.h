#pragma once
// On-screen joysticks driven by one pointer (mouse or a finger, by id); other fingers do not
// move them. Outputs are in -1 ... 1 with the magnitude clamped to 1, and 0 when released or
// inside the dead zone. A fixed joystick is centred on its background; a floating one appears
// under the finger wherever it goes down inside the joystick's own rect.

#include "platform/ui/PointerHandler.h"
#include "platform/ui/RectTransform.h"

namespace motorua {

class Joystick : public Component, public PointerHandler {
 public:
  float handleRange = 1;  // handle travel in background radii
  float deadZone = 0;     // magnitudes below this read as 0
  Ref<RectTransform> background;
  Ref<RectTransform> handle;

  float horizontal() const { return input_.x; }
  float vertical() const { return input_.y; }
  Vec2 direction() const { return input_; }
  /// The pointer holding it, or kNoPointer.
  int pointerId() const { return pointer_; }
  static constexpr int kNoPointer = -1000;

  void reflect(Reflector& r) override {
    r.field("handleRange", handleRange);
    r.field("deadZone", deadZone);
    r.field("background", background);
    r.field("handle", handle);
  }
  void onPointerDown(const PointerEvent& e) override;
  void onPointerDrag(const PointerEvent& e) override { track(e.position); }
  void onPointerUp(const PointerEvent&) override;

 protected:
  virtual void placeBackground(Vec2 /*screenPoint*/) {}
  virtual void hideBackground() {}
  void track(Vec2 screenPoint);

  Vec2 input_;
  Vec2 center_;
  int pointer_ = kNoPointer;
};

class FixedJoystick : public Joystick {};

class FloatingJoystick : public Joystick {
 public:
  void onStart() override { hideBackground(); }

 protected:
  void placeBackground(Vec2 screenPoint) override;
  void hideBackground() override;
};

}  // namespace motorua
