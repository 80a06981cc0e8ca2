// Rigid bodies. Bullet's body sits at the centre of mass, the object at its transform's origin;
// objectPose and comTransform convert between the two. Mass properties come from the solid
// colliders' volumes (unless the centre of mass is set by code); frozen rotation axes get zero
// inertia, and their angular velocity is taken out again after the solve. Forces queued by game
// code are integrated by us before the solve, with drag, so every force mode means what it says
// whatever Bullet would do with it.

#include "platform/physics/detail/PhysicsImpl.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"

namespace motorua::detail {

// Bullet's origin is the centre of mass, so b.com, kept in the object's axes, is rotated into the
// world and subtracted: an unrotated body at (0, 5, 0) with com (0, 1, 0) gives an object at (0,
// 4, 0).
btTransform PhysicsImpl::objectPose(const BodyData& b) const {
  const btTransform& t = b.body->getWorldTransform();
  return btTransform(t.getBasis(), t.getOrigin() - t.getBasis() * b.com);
}

btTransform PhysicsImpl::comTransform(const BodyData& b, const btTransform& pose) const {
  return btTransform(pose.getBasis(), pose.getOrigin() + pose.getBasis() * b.com);
}

void PhysicsImpl::applyBodyConfig(BodyData& b) {
  Rigidbody& rb = *b.owner;
  btRigidBody& body = *b.body;
  bool kin = rb.isKinematic();
  int flags = btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
  if (kin) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
  // Has to precede setMassProps, which sets or clears Bullet's static flag by itself; this call
  // would overwrite that bit.
  body.setCollisionFlags(flags);
  RigidbodyConstraints c = rb.constraints();
  body.setLinearFactor(btVector3(has(c, RigidbodyConstraints::FreezePositionX) ? 0 : 1,
                                 has(c, RigidbodyConstraints::FreezePositionY) ? 0 : 1,
                                 has(c, RigidbodyConstraints::FreezePositionZ) ? 0 : 1));
  // Works on a copy: b.inertia keeps the unfrozen values, so lifting a constraint needs no
  // rebuild. Bullet turns a zero here into a zero inverse inertia.
  btVector3 inertia = b.inertia;
  if (has(c, RigidbodyConstraints::FreezeRotationX)) inertia.setX(0);
  if (has(c, RigidbodyConstraints::FreezeRotationY)) inertia.setY(0);
  if (has(c, RigidbodyConstraints::FreezeRotationZ)) inertia.setZ(0);
  if (kin) {
    body.setMassProps(0, btVector3(0, 0, 0));
    body.forceActivationState(DISABLE_DEACTIVATION);
  } else {
    body.setMassProps(rb.mass_, inertia);
    // activate() cannot leave DISABLE_DEACTIVATION, so a body coming back from kinematic is forced
    // out of it; otherwise it would never fall asleep.
    if (b.kinematic || body.getActivationState() == DISABLE_DEACTIVATION)
      body.forceActivationState(ACTIVE_TAG);
    body.activate(true);
  }
  body.updateInertiaTensor();
  if (b.kinematic != kin) {
    b.kinematic = kin;
    b.hasMove = false;
    refreshPairs(&body);
  }
  if (rb.collisionDetectionMode() != CollisionDetectionMode::Discrete && b.compound) {
    btVector3 mn, mx;
    b.compound->getAabb(btTransform::getIdentity(), mn, mx);
    btVector3 half = (mx - mn) * 0.5f;
    // The thinnest half extent sets the sweep: bounds of 1 x 0.2 x 2 give r = 0.1, so sweeping
    // starts at 0.05 of motion per step with a sphere of radius 0.08.
    btScalar r = std::max(btScalar(0.01f), std::min(half.x(), std::min(half.y(), half.z())));
    if (b.solids.empty()) r = 0.05f;
    body.setCcdMotionThreshold(r * 0.5f);
    body.setCcdSweptSphereRadius(r * 0.8f);
  } else {
    body.setCcdMotionThreshold(0);
    body.setCcdSweptSphereRadius(0);
  }
  // A new body's colliders are not attached yet: its first rebuild places it.
  if (!b.shapeDirty) placeInBroadphase(b);
}

void PhysicsImpl::placeInBroadphase(BodyData& b) {
  // A body without solid colliders touches nothing: kept out of the broadphase, it costs no
  // bounds updates and no pairs. Continuous detection sweeps it through the broadphase, so a
  // swept body stays in.
  btRigidBody& body = *b.body;
  // Reads the sweep threshold, so applyBodyConfig sets that before it calls here.
  bool wanted = !b.solids.empty() || body.getCcdMotionThreshold() > 0;
  btBroadphaseProxy* proxy = body.getBroadphaseHandle();
  if (wanted == (proxy != nullptr)) return;
  if (proxy) {
    dyn.getPairCache()->cleanProxyFromPairs(proxy, &dispatcher);
    broadphase.destroyProxy(proxy, &dispatcher);
    // The null handle marks the body as out; rebuildBody and teleport test it before updating
    // bounds.
    body.setBroadphaseHandle(nullptr);
    return;
  }
  btVector3 mn, mx;
  body.getCollisionShape()->getAabb(body.getWorldTransform(), mn, mx);
  body.setBroadphaseHandle(broadphase.createProxy(mn, mx, body.getCollisionShape()->getShapeType(),
                                                  &body, btBroadphaseProxy::DefaultFilter,
                                                  btBroadphaseProxy::AllFilter, &dispatcher));
}

void PhysicsImpl::rebuildBody(BodyData& b) {
  // Cleared first, because applyBodyConfig below places a body in the broadphase only when it is
  // not dirty.
  b.shapeDirty = false;
  Rigidbody& rb = *b.owner;
  btCompoundShape& cs = *b.compound;
  while (cs.getNumChildShapes() > 0) cs.removeChildShapeByIndex(cs.getNumChildShapes() - 1);
  btTransform pose = poseOf(rb.transform());
  bool posesGood = finiteTransform(pose);
  // Falls back to where the body is now. objectPose needs the com the body was placed with, so
  // this comes before b.com changes.
  if (!posesGood) pose = objectPose(b);
  btTransform inv = pose.inverse();
  btVector3 centroid(0, 0, 0);
  float volume = 0;
  for (ColliderData* c : b.solids) {
    // Bad poses never reach Bullet: a collider keeps its last good place in the body.
    btTransform local = inv * colliderPose(*c);
    if (posesGood && finiteTransform(local)) c->localInBody = local;
    centroid += c->localInBody.getOrigin() * c->volume;
    volume += c->volume;
  }
  // Weighted by volume: volumes 1 at x = 0 and 3 at x = 4 put the centre at x = 3. With no volume
  // it is the object's origin.
  btVector3 com = rb.automaticCenterOfMass_ ? (volume > 0 ? centroid / volume : btVector3(0, 0, 0))
                                            : bt(rb.centerOfMass_);
  // Bullet measures joint frames from the centre of mass, so moving it makes the existing frames
  // stale.
  if (com != b.com) {
    ++b.comVersion;
    jointsDirty = true;
  }
  b.com = com;
  btVector3 inertia(0, 0, 0);
  for (size_t i = 0; i < b.solids.size(); ++i) {
    ColliderData* c = b.solids[i];
    btTransform child(c->localInBody.getBasis(), c->localInBody.getOrigin() - com);
    cs.addChildShape(child, c->shape.get());
    c->childIndex = int(i);
    // 8 kg over volumes 1 and 3 is split into 2 and 6; with no volume at all the colliders share
    // equally, which avoids dividing by zero.
    float m = volume > 0 ? rb.mass_ * c->volume / volume : rb.mass_ / float(b.solids.size());
    btVector3 local;
    c->shape->calculateLocalInertia(m, local);
    const btMatrix3x3& r = child.getBasis();
    btVector3 d = child.getOrigin();
    for (int k = 0; k < 3; ++k) {
      btScalar rotated = 0;  // diagonal of R diag(local) R^T
      for (int j = 0; j < 3; ++j) rotated += r[k][j] * r[k][j] * local[j];
      // Parallel axis term: 2 kg offset by 3 along x adds nothing about x and 18 about y and z.
      inertia[k] += rotated + m * (d.length2() - d[k] * d[k]);
    }
  }
  // The inertia of a solid 1 m cube. Left at zero, torques could not turn the body.
  if (b.solids.empty()) inertia = btVector3(1, 1, 1) * (rb.mass_ / 6.0f);
  b.inertia = inertia;
  cs.recalculateLocalAabb();
  btTransform t = comTransform(b, pose);
  b.body->setWorldTransform(t);
  // Bullet derives a kinematic body's velocity from the gap between these two transforms; setting
  // both keeps the placement from counting as motion.
  b.body->setInterpolationWorldTransform(t);
  applyBodyConfig(b);
  if (b.body->getBroadphaseHandle()) dyn.updateSingleAabb(b.body.get());
  for (ColliderData* c : b.triggers) {
    btTransform local = inv * colliderPose(*c);
    if (posesGood && finiteTransform(local)) c->localInBody = local;
  }
  followBody(b);
}

void PhysicsImpl::followBody(BodyData& b) {
  if (b.triggers.empty()) return;
  btTransform pose = objectPose(b);
  for (ColliderData* c : b.triggers) {
    if (!c->object) continue;
    btTransform t = pose * c->localInBody;
    c->object->setInterpolationWorldTransform(c->object->getWorldTransform());
    c->object->setWorldTransform(t);
    dyn.updateSingleAabb(c->object.get());
  }
}

// Jumps to the transform's pose at once and cancels a queued move, but leaves the velocities
// alone. With placeTriggers false the body's triggers stay where they were.
void PhysicsImpl::teleport(BodyData& b, bool placeTriggers) {
  btTransform pose = poseOf(b.owner->transform());
  if (!finiteTransform(pose)) {
    warn("refused a non-finite pose for the body of '" + b.owner->gameObject().path() + "'");
    return;
  }
  btTransform t = comTransform(b, pose);
  b.body->setWorldTransform(t);
  b.body->setInterpolationWorldTransform(t);
  b.body->updateInertiaTensor();
  b.hasMove = false;
  if (b.body->getBroadphaseHandle()) dyn.updateSingleAabb(b.body.get());
  b.body->activate(true);
  if (placeTriggers) followBody(b);
}

void PhysicsImpl::glide(BodyData& b) {
  btTransform pose = poseOf(b.owner->transform());
  if (!finiteTransform(pose)) {
    warn("refused a non-finite pose for the body of '" + b.owner->gameObject().path() + "'");
    return;
  }
  // The target is the object's pose, without the com offset. Nothing moves yet, and a later call
  // replaces it.
  b.moveTarget = pose;
  b.hasMove = true;
  b.glideFrame = world.frameCount() + 1;
}

bool PhysicsImpl::blewUp(const BodyData& b) const {
  const btRigidBody& body = *b.body;
  // Bullet sets this state itself when a body's bounds overflow. The squared lengths below catch a
  // NaN or infinity in any component with one test each.
  if (body.getActivationState() == DISABLE_SIMULATION) return true;
  const btVector3& v = body.getLinearVelocity();
  const btVector3& w = body.getAngularVelocity();
  return !finiteTransform(body.getWorldTransform()) || !std::isfinite(v.length2()) ||
         !std::isfinite(w.length2());
}

void PhysicsImpl::recoverAssembly(BodyData& first) {
  // The bodies joined to it, joint by joint: the rare path, so a list of its own is fine.
  std::vector<BodyData*> group{&first};
  // The list grows while it is walked: with joints A-B and B-C, starting at A reaches B, then C.
  // The duplicate check ends the walk when joints form a loop.
  for (std::size_t i = 0; i < group.size(); ++i)
    for (auto& j : joints) {
      if (!j->constraint || (j->a != group[i] && j->b != group[i])) continue;
      for (BodyData* other : {j->a, j->b})
        if (other && std::find(group.begin(), group.end(), other) == group.end())
          group.push_back(other);
    }
  for (BodyData* b : group) {
    btRigidBody& body = *b->body;
    if (b->kinematic) continue;
    // Forced, because DISABLE_SIMULATION ignores an ordinary activation.
    body.forceActivationState(ACTIVE_TAG);
    body.setDeactivationTime(0);
    body.clearForces();
    body.setLinearVelocity(btVector3(0, 0, 0));
    body.setAngularVelocity(btVector3(0, 0, 0));
    body.setInterpolationLinearVelocity(btVector3(0, 0, 0));
    body.setInterpolationAngularVelocity(btVector3(0, 0, 0));
    b->dropForces();
    b->preVelocity = btVector3(0, 0, 0);
    teleport(*b);
  }
  // The joints' accumulated impulses went non-finite with their bodies.
  for (auto& j : joints)
    if (j->constraint && std::find(group.begin(), group.end(), j->a) != group.end())
      j->constraint->internalSetAppliedImpulse(0);
}

void PhysicsImpl::limitAngular(BodyData& b) {
  btRigidBody& body = *b.body;
  Rigidbody& rb = *b.owner;
  btVector3 w = body.getAngularVelocity();
  RigidbodyConstraints c = rb.constraints();
  if (int(c) & int(RigidbodyConstraints::FreezeRotation)) {
    const btMatrix3x3& r = body.getWorldTransform().getBasis();
    // Rotation is frozen about the body's own axes, so the velocity is taken into its frame, cut
    // there and turned back.
    btVector3 local = r.transpose() * w;
    if (has(c, RigidbodyConstraints::FreezeRotationX)) local.setX(0);
    if (has(c, RigidbodyConstraints::FreezeRotationY)) local.setY(0);
    if (has(c, RigidbodyConstraints::FreezeRotationZ)) local.setZ(0);
    w = r * local;
  }
  float maxW = rb.maxAngularVelocity_;
  // Scales the whole vector, keeping its axis: (0, 6, 8) under a limit of 7 becomes (0, 4.2, 5.6).
  // An infinite limit means no cap.
  if (std::isfinite(maxW) && w.length2() > maxW * maxW) w *= maxW / w.length();
  body.setAngularVelocity(w);
  body.setLinearVelocity(body.getLinearVelocity() * body.getLinearFactor());
}

void PhysicsImpl::integrate(BodyData& b, float dt) {
  btRigidBody& body = *b.body;
  Rigidbody& rb = *b.owner;
  btScalar invM = body.getInvMass();
  btVector3 v = body.getLinearVelocity();
  // Force and impulse are divided by mass, the other two are not: over 0.02 s on 2 kg, a force of
  // 10 adds 0.1 m/s and an acceleration of 10 adds 0.2.
  btVector3 dv = (b.force * dt + b.impulse) * invM + b.accel * dt + b.velChange;
  if (rb.useGravity_) dv += bt(gravity) * dt;
  v += dv;
  // Drag also acts on the speed just gained. The clamp matters when drag * dt exceeds 1: the body
  // stops instead of reversing.
  v *= std::max(0.0f, 1.0f - rb.drag_ * dt);
  body.setLinearVelocity(v);
  btVector3 w = body.getAngularVelocity();
  w += body.getInvInertiaTensorWorld() * (b.torque * dt + b.angImpulse) + b.angAccel * dt +
       b.angVelChange;
  w *= std::max(0.0f, 1.0f - rb.angularDrag_ * dt);
  body.setAngularVelocity(w);
  // angAccel and angVelChange bypass the inertia tensor, so they can spin a frozen axis until this
  // call removes it.
  limitAngular(b);
  // Queued forces count for one integration; kept, they would be applied again next time.
  b.dropForces();
}

}  // namespace motorua::detail
