#include "world/TrafficReference.h"

#include "bike/MotoController.h"
#include "platform/core/GameObject.h"

namespace motorua {

void TrafficReference::onFrame() {
  if (!moto_) {
    // The local player's bike, never another player's: traffic is this device's own.
    Ref<MotoController> local = MotoController::Owner(world());
    if (!local) return;
    Transform& bike = local->transform();
    moto_ = &bike;
    localPosition_ = bike.inverseTransformPoint(transform().position());
    localRotation_ = bike.rotation().inverse() * transform().rotation();
  }
  Transform& bike = *moto_;
  transform().setPositionAndRotation(bike.transformPoint(localPosition_),
                                     bike.rotation() * localRotation_);
}

}  // namespace motorua
