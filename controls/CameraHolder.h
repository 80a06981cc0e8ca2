#pragma once
// Names the camera inside the rider's ragdoll, which is shown when the owner's rider is thrown
// off.

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

namespace motorua {

class CameraHolder : public Component {
 public:
  Ref<GameObject> camera;  // the ragdoll's camera object

  void reflect(Reflector& r) override { r.field("camera", camera); }
};

}  // namespace motorua
