/*
 * Replaces the object's whole rotation every frame, so a turn set elsewhere does not last.
 */
#include "garage/RotateAndScaleSlider.h"

#include "platform/core/Transform.h"
#include "platform/math/Quat.h"

namespace motorua {

void RotateAndScaleSlider::onFrame() {
  angleSliderNumber = rotationSlider->value() * 10;
  transform().setRotation(Quat::euler(0, angleSliderNumber, 0));
}

}  // namespace motorua
