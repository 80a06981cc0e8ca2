#pragma once
// The older controller component: it sets the frame-rate target and keeps a steering
// sensitivity that a scene control may set.

#include "bike/MotoController.h"
#include "platform/core/Component.h"

namespace motorua {

class MobileController : public Component {
 public:
  float steerSpeed = 1;                // steering sensitivity (factor)
  Ref<MotoController> motoController;  // on the same object, found at creation

  void DefinirSensibilidade(float valor);

  void reflect(Reflector& r) override;
  void onCreate() override;
};

}  // namespace motorua
