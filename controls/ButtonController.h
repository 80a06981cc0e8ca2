#pragma once
// Hides one object for as long as a UI element is held down.

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/ui/PointerHandler.h"

namespace motorua {

class ButtonController : public Component, public PointerHandler {
 public:
  Ref<GameObject> objectToToggle;  // required: hidden while pressed

  void reflect(Reflector& r) override { r.field("objectToToggle", objectToToggle); }
  void onCreate() override;
  void onPointerDown(const PointerEvent&) override;
  void onPointerUp(const PointerEvent&) override;
};

}  // namespace motorua
