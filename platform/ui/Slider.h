#pragma once
// A horizontal slider from minValue (left) to maxValue (right). The value is kept in range
// and, with wholeNumbers, rounded (halves to even); onValueChanged fires when it changes.

#include "platform/ui/BoundEvent.h"
#include "platform/ui/Selectable.h"

namespace motorua {

class Slider : public Selectable {
 public:
  float minValue = 0;
  float maxValue = 1;
  bool wholeNumbers = false;
  BoundEvent<float> onValueChanged;

  float value() const { return value_; }
  /// 0 ... 1 across the range; 0 when the range is empty.
  float normalizedValue() const;
  void setValue(float v) { set(v, true); }
  void setValueWithoutNotify(float v) { set(v, false); }
  void setNormalizedValue(float t);

  void reflect(Reflector& r) override;
  void onCreate() override { set(value_, false); }
  void onPointerDown(const PointerEvent& e) override { dragTo(e); }
  void onPointerDrag(const PointerEvent& e) override { dragTo(e); }

 private:
  float constrain(float v) const;
  void set(float v, bool notify);
  void dragTo(const PointerEvent& e);
  float value_ = 0;
};

}  // namespace motorua
