#pragma once
// Flips an object on and off from a button, keeping its own idea of the state.

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

namespace motorua {

class ToggleObject : public Component {
 public:
  Ref<GameObject> Object2Toggle;
  bool StartActive = false;
  bool toggle = false;  // the state the last change set

  void reflect(Reflector& r) override {
    r.field("Object2Toggle", Object2Toggle);
    r.field("StartActive", StartActive);
    r.field("toggle", toggle);
  }
  void onStart() override {
    toggle = StartActive;
    Object2Toggle->setActive(StartActive);
  }
  void Toggle() {
    toggle = !toggle;
    Object2Toggle->setActive(toggle);
  }
};

}  // namespace motorua
