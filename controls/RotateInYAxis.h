#pragma once
// Spins its object about the vertical axis, keeping its pitch and roll. The rate is in
// rotationsPerSecond x 2 pi degrees per second (about 6.28 degrees per second for 1).

#include "platform/core/Component.h"

namespace motorua {

class RotateInYAxis : public Component {
 public:
  float rotationsPerSecond = 1;  // spin rate factor
  float angle = 0;               // current yaw, degrees

  void reflect(Reflector& r) override {
    r.field("rotationsPerSecond", rotationsPerSecond);
    r.field("angle", angle);
  }
  void onFrame() override;
};

}  // namespace motorua
