#pragma once
// The passenger's upper body follows the rider's: after the rider's animation and IK, the
// passenger's spine and head take the rider's world rotations.

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"

namespace motorua {

class GarupaFollower : public Component {
 public:
  Ref<Transform> pilotoSpine, garupaSpine;  // the rider's and the passenger's spine
  Ref<Transform> pilotoHead, garupaHead;    // the rider's and the passenger's head

  void reflect(Reflector& r) override {
    r.field("pilotoSpine", pilotoSpine);
    r.field("garupaSpine", garupaSpine);
    r.field("pilotoHead", pilotoHead);
    r.field("garupaHead", garupaHead);
  }
  void onAfterFrame() override {
    if (pilotoSpine && garupaSpine) garupaSpine->setRotation(pilotoSpine->rotation());
    if (pilotoHead && garupaHead) garupaHead->setRotation(pilotoHead->rotation());
  }
};

}  // namespace motorua
