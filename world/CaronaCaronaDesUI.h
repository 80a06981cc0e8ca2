#pragma once
// The passenger's drop-off zone: while a bike is inside, the drop-off control shows.

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

namespace motorua {

class CaronaCaronaDesUI : public Component {
 public:
  Ref<GameObject> DesativadorCaronaUI;  // the drop-off control

  void reflect(Reflector& r) override { r.field("DesativadorCaronaUI", DesativadorCaronaUI); }
  void onTriggerEnter(Collider& other) override;
  void onTriggerExit(Collider& other) override;
};

}  // namespace motorua
