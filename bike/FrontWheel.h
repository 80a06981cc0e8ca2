#pragma once
// A decorative wheel spinner for wheels no physics drives (display bikes): turns its object
// about its own x axis every frame.

#include "platform/core/Component.h"

namespace motorua {

class FrontWheel : public Component {
 public:
  float rotationSpeed = -50;  // pursued turn, degrees per second before smoothing
  float smoothFactor = 5;     // 1/s; the smoothing time is its inverse
  float currentVelocity = 0;  // smoothing state

  void reflect(Reflector& r) override;
  void onFrame() override;
};

}  // namespace motorua
