#pragma once
// A push button: onPress when a pointer goes down on it, onRelease when that pointer goes
// up (or the button is hidden or disabled while held), then onClick if it went up over it.

#include "platform/ui/BoundEvent.h"
#include "platform/ui/Selectable.h"

namespace motorua {

class Button : public Selectable {
 public:
  BoundEvent<> onClick;
  BoundEvent<> onPress;
  BoundEvent<> onRelease;

  bool pressed() const { return pressed_; }

  void reflect(Reflector& r) override {
    Selectable::reflect(r);
    r.field("onClick", onClick);
    r.field("onPress", onPress);
    r.field("onRelease", onRelease);
  }
  void onPointerDown(const PointerEvent&) override;
  void onPointerUp(const PointerEvent&) override;
  void onPointerClick(const PointerEvent&) override;

 private:
  bool pressed_ = false;
};

}  // namespace motorua
