#pragma once
// Kept for the scenes that hold it, with its list of buttons: it does nothing.

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

namespace motorua {

class AutoSwitch : public Component {
 public:
  std::vector<Ref<GameObject>> botoesUI;

  void reflect(Reflector& r) override { r.field("botoesUI", botoesUI); }
};

}  // namespace motorua
