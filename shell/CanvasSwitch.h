#pragma once
// Shows the respawn button exactly while the local rider is thrown off the bike.

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "rider/MotoStatus.h"

namespace motorua {

class CanvasSwitch : public Component {
 public:
  Ref<GameObject> respawnBtn;
  Ref<MotoStatus> mt;  // the local bike's crash state, found at run time

  void reflect(Reflector& r) override {
    r.field("respawnBtn", respawnBtn);
    r.field("mt", mt);
  }
  void onFrame() override;
};

}  // namespace motorua
