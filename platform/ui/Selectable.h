#pragma once
// Base of the interactive widgets: an interactable flag, and a release for any pointer still
// holding the widget when it is disabled.

#include "platform/core/Component.h"
#include "platform/ui/PointerHandler.h"

namespace motorua {

class Ui;

class Selectable : public Component, public PointerHandler {
 public:
  bool interactable = true;

  bool acceptsPointer() const override { return interactable; }
  void reflect(Reflector& r) override { r.field("interactable", interactable); }
  void onDisable() override;

 protected:
  /// The World's UI model (made on first use).
  Ui& ui() const;
};

}  // namespace motorua
