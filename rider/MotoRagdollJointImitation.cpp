/*
 * Sets up the ragdoll in onStart and poses it later, when the followers added there call
 * CopyInitialPositions. That call relies on the rider onStart found. Bones of the ragdoll, the
 * rider and the animated copy are paired by object name alone, so renaming a bone in one hierarchy
 * breaks its pairing.
 */
#include "rider/MotoRagdollJointImitation.h"

#include "bike/MotoAnimController.h"
#include "platform/core/World.h"
#include "platform/math/Scalar.h"
#include "platform/physics/Rigidbody.h"
#include "rider/MotoRagdollJointConfig.h"

namespace motorua {

namespace {

/// The active transforms under `t`, itself first, in hierarchy order.
void activeUnder(Transform& t, std::vector<Transform*>& out) {
  // An inactive object cuts off its whole branch, so bones below it are neither followed nor
  // posed.
  if (!t.gameObject().activeInHierarchy()) return;
  out.push_back(&t);
  for (Transform* c : t.children()) activeUnder(*c, out);
}

}  // namespace

void MotoRagdollJointImitation::reflect(Reflector& r) {
  r.field("limbTag", limbTag);
  r.field("CharacterCopyAnimations", CharacterCopyAnimations);
  r.field("bodyPartMass", bodyPartMass);
  r.field("jointAngularDamping", jointAngularDamping);
  r.field("Stiffness", Stiffness);
  r.field("launchVelocityMultiplier", launchVelocityMultiplier);
}

void MotoRagdollJointImitation::onStart() {
  // 1. to 3. The crashed bike by its owner, its rider, and the place the rider sat.
  for (MotoController* m : world().findObjectsOfType<MotoController>())
    if (m->ownerClientId() == OwnerClientId) motoController = m;
  MotoController& bike = *motoController;
  MotoAnimController* rider = bike.gameObject().getComponentInChildren<MotoAnimController>(true);
  if (!rider) throw MissingReference(bike.gameObject().path() + " has no rider");
  CharacterCopyPosition = &rider->gameObject();
  Transform& seat = rider->transform();
  // The height comes from the bike's root, not the seat: a seat at (3, 1.2, 4) on a bike at height
  // 0.5 puts the ragdoll at (3, 0.5, 4).
  transform().setPositionAndRotation(
      {seat.position().x, bike.transform().position().y, seat.position().z}, seat.rotation());

  // 4. The animated bones to follow and the joints to drive.
  GameObject* hips = CharacterCopyAnimations->findChild("rig:Hips");
  if (!hips) throw MissingReference(CharacterCopyAnimations->path() + " has no child rig:Hips");
  animRoot = &hips->transform();
  std::vector<Transform*> under;
  activeUnder(*animRoot, under);
  allAnimTrans.clear();
  for (Transform* t : under)
    if (t->gameObject().compareTag(limbTag)) allAnimTrans.emplace_back(t);
  confJoints.clear();
  for (ConfigurableJoint* j : gameObject().getComponentsInChildren<ConfigurableJoint>())
    confJoints.emplace_back(j);

  // 5. Every jointed bone leaves with the bike.
  Vec3 launch = bike.rb->velocity() * launchVelocityMultiplier;
  for (auto& j : confJoints) {
    j->projectionMode = 1;  // position and rotation
    j->projectionDistance = 5;
    j->projectionAngle = 5;
    j->enablePreprocessing = false;
    Rigidbody& body = *Ref<Rigidbody>(j->gameObject().getComponent<Rigidbody>());
    body.setSolverIterations(4);
    body.setMass(float(bodyPartMass));
    // Lifts the cap on spin, so a bone can turn as fast as the crash and its drive make it.
    body.setMaxAngularVelocity(kInfinity);
    body.setVelocity(launch);
  }

  // 6. A follower per joint, aimed at the animated bone of the same name.
  for (auto& j : confJoints) {
    // Added even when no animated bone shares the joint's name: the target then stays unset and
    // the follower leaves its drive off.
    auto& follower = j->gameObject().addComponent<MotoRagdollJointConfig>();
    follower.ragdollJointImitation = this;
    // A joint may have no connected body, in which case there is nothing to switch.
    if (Rigidbody* connected = j->connectedBody())
      connected->setCollisionDetectionMode(CollisionDetectionMode::Continuous);
    // The search doesn't stop at a match, so of several tagged bones with the same name the last
    // one wins.
    for (auto& bone : allAnimTrans)
      if (bone->gameObject().name() == j->gameObject().name()) {
        follower.torqueForce = Stiffness;
        follower.angularDamping = jointAngularDamping;
        follower.target = bone;
      }
  }
}

// Copies local rotations only, so each bone keeps its own offset from its parent. The order
// matters: the second pass reads the ragdoll's rotations, which hold the rider's pose only after
// the first.
void MotoRagdollJointImitation::CopyInitialPositions() {
  std::vector<Transform*> ragdoll, rider, copy;
  activeUnder(transform(), ragdoll);
  activeUnder(CharacterCopyPosition->transform(), rider);
  activeUnder(CharacterCopyAnimations->transform(), copy);
  // 1. The ragdoll takes the rider's pose.
  for (Transform* t : ragdoll) {
    const std::string& name = t->gameObject().name();
    // The hips are let in by name, so they take the rider's rotation even without a
    // ConfigurableJoint. The second pass has no such exception.
    if (!t->gameObject().getComponent<ConfigurableJoint>() && name != "rig:Hips") continue;
    for (Transform* r : rider)
      if (r->gameObject().name() == name) t->setLocalRotation(r->localRotation());
  }
  // 2. The animated copy starts from it.
  for (Transform* t : ragdoll) {
    if (!t->gameObject().getComponent<ConfigurableJoint>()) continue;
    for (Transform* c : copy)
      if (c->gameObject().name() == t->gameObject().name()) c->setLocalRotation(t->localRotation());
  }
}

}  // namespace motorua
