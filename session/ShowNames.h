#pragma once
// Floats every other player's name plate over their bike, turned away from the chase camera.

#include "platform/core/Component.h"

namespace motorua {

class ShowNames : public Component {
 public:
  float height = 2.5f;  // m above the bike's root
  void reflect(Reflector& r) override { r.field("height", height); }
  void onFrame() override;
};

}  // namespace motorua
