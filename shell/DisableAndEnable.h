#pragma once
// Hides its own object a set time after each time it is shown.

#include "platform/core/Component.h"

namespace motorua {

class DisableAndEnable : public Component {
 public:
  float time = 1.0f;  // seconds of game time the object stays shown

  void reflect(Reflector& r) override { r.field("time", time); }
  void onEnable() override;
};

}  // namespace motorua
