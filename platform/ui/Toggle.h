#pragma once
// An on/off switch flipped by a click; onValueChanged fires with the new state.

#include "platform/ui/BoundEvent.h"
#include "platform/ui/Selectable.h"

namespace motorua {

class Toggle : public Selectable {
 public:
  BoundEvent<bool> onValueChanged;

  bool isOn() const { return isOn_; }
  void setIsOn(bool on) { set(on, true); }
  void setIsOnWithoutNotify(bool on) { set(on, false); }

  void reflect(Reflector& r) override {
    Selectable::reflect(r);
    r.field("isOn", isOn_);
    r.field("onValueChanged", onValueChanged);
  }
  void onPointerClick(const PointerEvent&) override { set(!isOn_, true); }

 private:
  void set(bool on, bool notify);
  bool isOn_ = true;
};

}  // namespace motorua
