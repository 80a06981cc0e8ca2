#pragma once
// The name form: shows the stored player name and stores a new one of 2 to 32 characters.

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/ui/InputField.h"

namespace motorua {

class NameSelect : public Component {
 public:
  Ref<InputField> name;     // the name's input field
  Ref<GameObject> warning;  // shown while the last name entered was refused

  void reflect(Reflector& r) override {
    r.field("name", name);
    r.field("warning", warning);
  }
  void onStart() override;
  void SaveName();
};

}  // namespace motorua
