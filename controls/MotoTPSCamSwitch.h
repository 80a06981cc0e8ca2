#pragma once
// An optional scene component that points the chase camera each frame: at an outside
// character while it is shown, at the ragdoll's hips while the rider is thrown off, else at
// the root of its target's hierarchy.

#include "bike/CrashState.h"
#include "controls/MotoCamera.h"
#include "platform/core/Component.h"

namespace motorua {

class MotoTPSCamSwitch : public Component {
 public:
  Ref<GameObject> target;             // what the camera follows while riding (its root)
  Ref<GameObject> externalCharacter;  // optional: followed while active
  Ref<MotoCamera> motoCamera;         // the scene's first chase camera
  Ref<CrashState> motoStatus;         // the local player's bike's crash state, else the first

  void reflect(Reflector& r) override;
  void onCreate() override;
  void onAfterFrame() override;
};

}  // namespace motorua
