#pragma once
// The garage side of every player bike. Its owner's copy is the local player's garage handle,
// which the city reads as "the local bike" (the delivery labels measure their distance from
// it). The garage visit itself builds on this component.

#include "platform/core/Object.h"
#include "platform/net/NetworkBehaviour.h"

namespace motorua {

class World;

class OficinaController : public NetworkBehaviour {
 public:
  /// The local player's bike in this World: set when its owner's copy starts, never cleared;
  /// unset again once that bike is destroyed.
  static Ref<OficinaController> Owner(World& world);

  void onStart() override;
};

}  // namespace motorua
