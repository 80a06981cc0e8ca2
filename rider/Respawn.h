#pragma once
// The on-screen respawn button's handler: brings the local player's thrown-off rider back.

#include "bike/MotoAnimController.h"
#include "platform/core/Component.h"

namespace motorua {

class Respawn : public Component {
 public:
  Ref<MotoAnimController> mac;  // the local player's rider, found once it exists

  void RespawnPlayer();

  void reflect(Reflector& r) override { r.field("mac", mac); }
  void onFrame() override;
};

}  // namespace motorua
