#pragma once
// What the rider and the cameras need of the bike's crash state: the replicated thrown-off
// flag, whether the rider starts on the bike and the ragdoll thrown by the crash. The
// crash-state component on the bike root derives from this, so the flag is its first
// replicated variable and the rider finds it as a CrashState.

#include "platform/core/GameObject.h"
#include "platform/core/Reflect.h"
#include "platform/net/NetworkBehaviour.h"

namespace motorua {

class CrashState : public NetworkBehaviour {
 public:
  NetVar<bool> dislodged{this, false};  // replicated: the rider is thrown off
  bool onBike = true;                   // the rider sits on the bike when it starts
  Ref<GameObject> instantiatedRagdoll;  // runtime: the ragdoll this copy threw, while thrown off

  void reflect(Reflector& r) override { r.field("onBike", onBike); }
};

}  // namespace motorua
