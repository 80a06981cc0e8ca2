#pragma once
// The delivery bag on every player bike: the owner's copy is the local player's delivery
// handle, and every copy shows the bag exactly while the replicated flag says the bike carries
// a package.

#include "bike/DeliveryState.h"

namespace motorua {

class World;

class DeliveryController : public DeliveryState {
 public:
  /// The local player's bike in this World: set when its owner's copy starts, never cleared;
  /// unset again once that bike is destroyed.
  static Ref<DeliveryController> Instance(World& world);

  /// Value-changed handler of isOnDelivery: shows or hides the bag.
  void OnDeliveryValueChanged(bool last, bool current);

  void onStart() override;

 private:
  void showBag(bool on);
};

}  // namespace motorua
