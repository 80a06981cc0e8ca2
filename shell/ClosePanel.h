#pragma once
// A button's way to close a panel.

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

namespace motorua {

class ClosePanel : public Component {
 public:
  Ref<GameObject> panel;

  void reflect(Reflector& r) override { r.field("panel", panel); }
  void Close() { panel->setActive(false); }
};

}  // namespace motorua
