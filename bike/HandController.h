#pragma once
// On a rider's hand, whose descendants are the finger bones: while the hand is open every finger
// is held straight after the animation; otherwise the animation poses them.

#include <vector>

#include "platform/core/Transform.h"
#include "platform/net/NetworkBehaviour.h"

namespace motorua {

class HandController : public NetworkBehaviour {
 public:
  std::vector<Ref<Transform>> fingers;  // content may list some; creation appends the rest
  bool isHandOpen = false;              // set by the trick poses

  void reflect(Reflector& r) override;
  void onCreate() override;
  void onAfterFrame() override;

 private:
  void collect(Transform& t);
};

}  // namespace motorua
