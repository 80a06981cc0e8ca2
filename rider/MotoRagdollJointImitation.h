#pragma once
// On the root of a thrown rider's ragdoll: finds the crashed bike and its rider, puts the
// ragdoll where the rider sat, launches every jointed bone with the bike's velocity and gives
// every joint a follower that drives it toward the animated copy the template carries.

#include <cstdint>
#include <string>
#include <vector>

#include "bike/MotoController.h"
#include "platform/core/Component.h"
#include "platform/physics/ConfigurableJoint.h"

namespace motorua {

class MotoRagdollJointImitation : public Component {
 public:
  std::uint64_t OwnerClientId = 0;        // the crashed bike's owner, set by the crash before start
  std::string limbTag = "TrackedLimb";    // tag of the animated copy's bones to follow
  Ref<GameObject> CharacterCopyPosition;  // found: the crashed bike's rider
  Ref<GameObject> CharacterCopyAnimations;   // the animated copy of the rider in the template
  Ref<MotoController> motoController;        // found: the crashed bike
  Ref<Transform> animRoot;                   // found: the animated copy's "rig:Hips"
  int bodyPartMass = 1;                      // kg of every jointed bone
  float jointAngularDamping = 100;           // the followers' drive damper (N m s/rad)
  float Stiffness = 1000;                    // the followers' drive spring (N m/rad)
  float launchVelocityMultiplier = 1;        // factor on the bike's velocity given to the bones
  std::vector<Ref<Transform>> allAnimTrans;  // the animated bones to follow
  std::vector<Ref<ConfigurableJoint>> confJoints;  // the ragdoll's joints

  /// Poses the ragdoll like the rider at the crash, and the animated copy like the ragdoll.
  void CopyInitialPositions();

  void reflect(Reflector& r) override;
  void onStart() override;
};

}  // namespace motorua
