#pragma once
// What the rider needs of the bike's crash state: the replicated thrown-off flag and whether the
// rider starts on the bike. The crash-state component on the bike root derives from this, so
// the flag is its first replicated variable and the rider finds it as a CrashState.

#include "platform/core/Reflect.h"
#include "platform/net/NetworkBehaviour.h"

namespace motorua {

class CrashState : public NetworkBehaviour {
 public:
  NetVar<bool> dislodged{this, false};  // replicated: the rider is thrown off
  bool onBike = true;                   // the rider sits on the bike when it starts

  void reflect(Reflector& r) override { r.field("onBike", onBike); }
};

}  // namespace motorua
