#pragma once
// What the crash handling needs of the trick selection: the replicated index of the running
// trick, -1 for none. The tricks component among the bike's children derives from this, so the
// index is its first replicated variable.

#include "platform/net/NetworkBehaviour.h"

namespace motorua {

class TrickState : public NetworkBehaviour {
 public:
  NetVar<int> Active{this, -1};  // replicated: the running trick, -1 for none
};

}  // namespace motorua
