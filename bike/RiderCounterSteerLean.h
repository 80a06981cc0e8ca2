#pragma once
// On the bike root: on a wheelie the rider's chest and head targets turn against the steering,
// and ease back to their riding pose afterwards.

#include "platform/core/Component.h"
#include "platform/core/Transform.h"

namespace motorua {

class MotoController;

class RiderCounterSteerLean : public Component {
 public:
  Ref<Transform> chestIKTarget;  // required
  Ref<Transform> headIKTarget;   // required
  float activeThreshold = 0.1f;  // least |steering| that leans the rider
  float chestYawMul = 0.5f;      // chest yaw per unit steering, times -90 degrees
  float chestRollMul = 0.2f;     // chest roll per unit steering, times 45 degrees
  float headYawMul = 0.3f;       // head yaw per unit steering, times -60 degrees
  float headRollMul = 0.1f;      // head roll per unit steering, times 30 degrees
  float smoothSpeed = 8;         // blend rate, 1/s

  // Found at creation.
  Ref<MotoController> moto;
  Quat chestOrig, headOrig;  // the targets' local rotations at creation

  void reflect(Reflector& r) override;
  void onCreate() override;
  void onAfterFrame() override;
};

}  // namespace motorua
