#pragma once
// Added to each jointed bone of a ragdoll: drives the joint through a slerp drive toward the
// rotation of the same-named bone of the ragdoll's animated copy, and on its first frame has
// the ragdoll take the crashed rider's pose.

#include "platform/core/Component.h"
#include "platform/math/Quat.h"
#include "platform/physics/ConfigurableJoint.h"

namespace motorua {

class MotoRagdollJointImitation;

class MotoRagdollJointConfig : public Component {
 public:
  float torqueForce = 0;                     // the slerp drive's spring (N m/rad)
  float angularDamping = 0;                  // the slerp drive's damper (N m s/rad)
  float maxForce = 0;                        // the drive's largest torque (N m), 2000 from start
  float springForce = 0, springDamping = 0;  // the linear limit spring, 0 from start
  Vec3 targetVel;                            // the joint's target angular velocity (rad/s)
  Ref<Transform> target;                     // the animated bone to follow
  JointDrive drive;
  SoftJointLimitSpring spring;
  Ref<ConfigurableJoint> joint;
  Quat startingRotation;
  Ref<MotoRagdollJointImitation> ragdollJointImitation;  // its own ragdoll's
  bool onAnimatorIK = false;                             // the first frame's pose copy has run

  void onStart() override;
  void onAfterFrame() override;
};

}  // namespace motorua
