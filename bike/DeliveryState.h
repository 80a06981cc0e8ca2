#pragma once
// What the rest of the bike needs of its delivery component: the bag model and the replicated
// flag that the bike carries a package. The delivery component on the bike root derives from
// this, so the crash handling (which drops the bag) finds it as a DeliveryState.

#include "platform/core/GameObject.h"
#include "platform/core/Reflect.h"
#include "platform/net/NetworkBehaviour.h"

namespace motorua {

class DeliveryState : public NetworkBehaviour {
 public:
  Ref<GameObject> bag;                     // the bag model on the bike
  NetVar<bool> isOnDelivery{this, false};  // replicated: the bike carries a package

  void reflect(Reflector& r) override {
    r.field("bag", bag);
    r.field("isOnDelivery", isOnDelivery);
  }
};

}  // namespace motorua
