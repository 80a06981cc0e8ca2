#pragma once
// Makes its object follow another object's position but not its rotation.

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

namespace motorua {

class GetOnlyPosition : public Component {
 public:
  Ref<GameObject> parent;  // required: the object whose world position is copied

  void reflect(Reflector& r) override { r.field("parent", parent); }
  void onFrame() override;
};

}  // namespace motorua
