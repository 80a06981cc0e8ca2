#pragma once
// What the crash handling needs of walk mode: whether the local rider is on foot. The walk-mode
// component (the scene object tagged "DescerDaMoto") derives from this; a scene without one
// reads as "not on foot".

#include "platform/core/Component.h"

namespace motorua {

class WalkModeState : public Component {
 public:
  bool instantiateTPC = false;  // the rider walks beside the bike
};

}  // namespace motorua
