#pragma once
// The object local traffic gathers around: it follows the local player's bike once that bike
// exists, keeping the pose it had relative to the bike when it took it. It is not parented to
// the bike, so it outlives it (a bike that leaves the room takes nothing with it) and takes the
// next local bike when one comes.

#include "platform/core/Component.h"
#include "platform/core/Transform.h"

namespace motorua {

class MotoController;

class TrafficReference : public Component {
 public:
  /// The bike followed, or nullptr while there is none.
  Transform* Moto() const { return moto_.get(); }

  void onFrame() override;

 private:
  Ref<Transform> moto_;
  Vec3 localPosition_;
  Quat localRotation_;
};

}  // namespace motorua
