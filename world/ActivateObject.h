#pragma once
// One button toggles one object; the first press always shows it, whatever its state was.

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Button.h"

namespace motorua {

class ActivateObject : public Component {
 public:
  Ref<GameObject> objectToActivate;
  Ref<Button> button;

  void reflect(Reflector& r) override;
  void onStart() override;

 private:
  void ToggleObjectActivation();
  bool isObjectActive_ = false;
};

}  // namespace motorua
