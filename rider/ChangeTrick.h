#pragma once
// The trick selector's target: its buttons choose a trick of the local player's bike by index,
// or none with -1.

#include "platform/core/Component.h"

namespace motorua {

class ChangeTrick : public Component {
 public:
  void SelectTrick(int value);
};

}  // namespace motorua
