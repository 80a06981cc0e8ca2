/*
 * Configures one bone's joint at start, then after each frame aims it at the animated bone.
 * onStart reads torqueForce, angularDamping and target, which MotoRagdollJointImitation fills in
 * when it adds the component.
 */
#include "rider/MotoRagdollJointConfig.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "rider/MotoRagdollJointImitation.h"

namespace motorua {

void MotoRagdollJointConfig::onStart() {
  // Its own ragdoll's imitation: with several ragdolls about, the scene's first may be another.
  if (!ragdollJointImitation)
    ragdollJointImitation = gameObject().getComponentInParent<MotoRagdollJointImitation>();
  maxForce = 2000;
  springForce = 0;
  springDamping = 0;
  targetVel = Vec3::zero();
  drive = JointDrive{torqueForce, angularDamping, maxForce, false};
  spring = SoftJointLimitSpring{springForce, springDamping};
  joint = gameObject().getComponent<ConfigurableJoint>();
  ConfigurableJoint& j = *joint;
  using M = ConfigurableJointMotion;
  // The angular limits survive only if all three axes are Limited; one Locked or Free axis frees
  // all three.
  bool limited = j.angularXMotion == M::Limited && j.angularYMotion == M::Limited &&
                 j.angularZMotion == M::Limited;
  if (!limited) j.angularXMotion = j.angularYMotion = j.angularZMotion = M::Free;
  // The bone may turn about its anchor but not slide away from it.
  j.xMotion = j.yMotion = j.zMotion = M::Locked;
  j.linearLimitSpring = spring;
  j.rotationDriveMode = RotationDriveMode::Slerp;
  j.targetAngularVelocity = targetVel;
  j.configuredInWorldSpace = false;
  j.swapBodies = true;
  if (!target) {
    // Nothing to follow: the bone hangs loose, and the pose copy still runs on the first frame.
    j.slerpDrive = JointDrive{0, 0, maxForce, false};
    log().warning("MotoRagdollJointConfig on " + gameObject().path() +
                  ": no animated bone of the same name to follow; its drive stays off");
    return;
  }
  j.slerpDrive = drive;
  // Stored inverted, so that an animated bone still in its starting pose gives q * inverse(q), the
  // identity, as the joint's target; later targets are the turn since then.
  startingRotation = target->localRotation().inverse();
}

void MotoRagdollJointConfig::onAfterFrame() {
  if (target) joint->targetRotation = target->localRotation() * startingRotation;
  // The flag belongs to this follower, so a ragdoll with ten followers runs the copy ten times,
  // once for each.
  if (!onAnimatorIK) {
    onAnimatorIK = true;
    ragdollJointImitation->CopyInitialPositions();
  }
}

}  // namespace motorua
