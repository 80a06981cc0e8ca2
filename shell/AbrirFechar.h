#pragma once
// Shows or hides the object a button passes.

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

namespace motorua {

class AbrirFechar : public Component {
 public:
  void showIt(GameObject* obj) { obj->setActive(true); }
  void hideIt(GameObject* obj) { obj->setActive(false); }
};

}  // namespace motorua
