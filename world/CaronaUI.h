#pragma once
// The passenger's pick-up zone: while a bike is inside, the pick-up and drop-off controls show.

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

namespace motorua {

class CaronaUI : public Component {
 public:
  Ref<GameObject> AtivadorCaronaUI;   // the pick-up control
  Ref<GameObject> DesativarCaronaUI;  // the drop-off control

  void reflect(Reflector& r) override {
    r.field("AtivadorCaronaUI", AtivadorCaronaUI);
    r.field("DesativarCaronaUI", DesativarCaronaUI);
  }
  void onTriggerEnter(Collider& other) override;
  void onTriggerExit(Collider& other) override;
};

}  // namespace motorua
