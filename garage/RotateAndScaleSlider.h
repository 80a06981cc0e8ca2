#pragma once
// A turntable: every frame its object turns about the vertical axis to ten degrees per unit of
// the slider (a slider of 0 ... 36 gives a full turn), with no pitch or roll.

#include "platform/core/Component.h"
#include "platform/ui/Slider.h"

namespace motorua {

class RotateAndScaleSlider : public Component {
 public:
  Ref<Slider> rotationSlider;
  float angleSliderNumber = 0;  // degrees, the last angle applied

  void reflect(Reflector& r) override { r.field("rotationSlider", rotationSlider); }
  void onFrame() override;
};

}  // namespace motorua
