#pragma once
// The loading scene: caps the frame rate and moves on to the menu after a short delay.

#include "platform/core/Component.h"

namespace motorua {

class Loading : public Component {
 public:
  float loadingDelay = 2.0f;  // seconds of game time from the scene's start to the menu

  void reflect(Reflector& r) override { r.field("loadingDelay", loadingDelay); }
  void onStart() override;
  void StartGame();
};

}  // namespace motorua
