#pragma once
// The chase camera on the main camera: it follows its target (the local bike) from behind and
// above, swinging with the bike's heading unless the player is looking around, and comes in
// front of whatever stands between the bike and the camera.

#include "bike/ChaseCamera.h"
#include "controls/MotoPerfectMouseLook.h"
#include "platform/math/Vec.h"

namespace motorua {

class PhysicsWorld;

class MotoCamera : public ChaseCamera {
 public:
  // Tuning.
  float distance = 20;            // wanted distance behind the target (m)
  float height = 5;               // wanted height above the target (m)
  float heightDamping = 2;        // height follow rate (1/s, times the physics step)
  float lookAtHeight = 0;         // height of the look-at point above the target (m)
  float rotationSnapTime = 0.3f;  // smoothing time of the yaw follow (s)
  Vec3 lookAtVector;              // look-at offset from the target (m)

  // Runtime state.
  float usedDistance = 0;                                   // current smoothed distance (m)
  float wantedRotationAngle = 0, currentRotationAngle = 0;  // yaw, degrees
  float wantedHeight = 0, currentHeight = 0;                // m
  Vec3 wantedPosition;
  float yVelocity = 0, zVelocity = 0;  // smoothing velocities of yaw and distance
  Ref<MotoPerfectMouseLook> perfectMouseLook;

  void reflect(Reflector& r) override;
  void onCreate() override;
  void onAfterFrame() override;

 private:
  void pullInFrontOfObstacles(Vec3 lookAt);
  PhysicsWorld* physics_ = nullptr;
};

}  // namespace motorua
