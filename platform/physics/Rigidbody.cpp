/*
 * Keeps a body's settings and passes changes on to its Bullet counterpart, reached through data_.
 * Settings are stored whether or not data_ is set, while velocities and forces exist only with it
 * and are dropped otherwise. Some changes reach Bullet at once; mass and automatic centre changes
 * only mark the body dirty, and the getters that depend on them sync first. Forces and kinematic
 * moves are queued for the next step.
 */
#include "platform/physics/Rigidbody.h"

#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/detail/PhysicsImpl.h"

namespace motorua {

Rigidbody::Rigidbody() {
  setTransformListener(detail::kListenerBody);
}

using detail::bt;
using detail::vec;

// Callers test this before data_, so a bad value is logged even while there is no body.
bool Rigidbody::finite(Vec3 v, const char* what) const {
  if (v.isFinite()) return true;
  log().warning(std::string("physics: refused a non-finite ") + what + " on '" +
                gameObject().path() + "'");
  return false;
}

void Rigidbody::reflect(Reflector& r) {
  r.field("mass", mass_);
  r.field("drag", drag_);
  r.field("angularDrag", angularDrag_);
  r.field("useGravity", useGravity_);
  r.field("isKinematic", isKinematic_);
  r.field("automaticCenterOfMass", automaticCenterOfMass_);
  r.field("centerOfMass", centerOfMass_);
  r.field("maxAngularVelocity", maxAngularVelocity_);
  r.field("constraints", constraints_);
  r.field("collisionDetectionMode", collisionDetectionMode_);
  r.field("solverIterations", solverIterations_);
}

void Rigidbody::onEnable() {
  // Written as a negation so that NaN fails too. Reflection names mass_ directly, without the
  // check in setMass, so it is made again here.
  if (!(mass_ > 0) || !std::isfinite(mass_)) {
    log().warning("physics: mass of '" + gameObject().path() + "' must be positive; using 1");
    mass_ = 1;
  }
  PhysicsWorld::of(world()).impl().addBody(*this);
}

void Rigidbody::onDisable() {
  if (data_) data_->impl->removeBody(data_);
}

void Rigidbody::setMass(float kg) {
  if (!(kg > 0) || !std::isfinite(kg)) {
    log().warning("physics: refused mass " + std::to_string(kg) + " on '" + gameObject().path() +
                  "'");
    return;
  }
  mass_ = kg;
  // Inertia depends on mass, so the mass properties must be worked out again.
  if (data_) data_->impl->markShape(*data_);
}

void Rigidbody::setDrag(float d) {
  // NaN and infinity leave the old value without a warning; -2 is stored as 0.
  if (std::isfinite(d)) drag_ = std::max(0.0f, d);
}
void Rigidbody::setAngularDrag(float d) {
  if (std::isfinite(d)) angularDrag_ = std::max(0.0f, d);
}

void Rigidbody::setKinematic(bool on) {
  // Compares the body's own setting, not isKinematic(), so a change made while remote_ is set is
  // still kept.
  if (isKinematic_ == on) return;
  isKinematic_ = on;
  if (data_) data_->impl->applyBodyConfig(*data_);
}

void Rigidbody::setMaxAngularVelocity(float w) {
  // Only NaN is refused, since infinity means unlimited; finite() is called just for its warning.
  // Without this line std::max would turn NaN into 0, a ban on spinning.
  if (std::isnan(w)) return (void)finite(Vec3{w, 0, 0}, "maximum angular velocity");
  maxAngularVelocity_ = std::max(0.0f, w);
}

void Rigidbody::setConstraints(RigidbodyConstraints c) {
  constraints_ = int(c);
  if (!data_) return;
  data_->impl->applyBodyConfig(*data_);
  data_->impl->limitAngular(*data_);
}

void Rigidbody::setCollisionDetectionMode(CollisionDetectionMode m) {
  collisionDetectionMode_ = int(m);
  if (data_) data_->impl->applyBodyConfig(*data_);
}

void Rigidbody::setSolverIterations(int n) {
  solverIterations_ = std::max(1, n);
  if (data_) data_->body->setUserIndex2(solverIterations_);
}

Vec3 Rigidbody::centerOfMass() {
  if (data_) {
    // Colliders may have been added or removed since the last sync, which moves an automatic
    // centre.
    if (data_->shapeDirty || data_->impl->structureDirty) data_->impl->sync(false);
    return vec(data_->com);
  }
  return centerOfMass_;
}

void Rigidbody::setCenterOfMass(Vec3 local) {
  if (!finite(local, "centre of mass")) return;
  automaticCenterOfMass_ = false;
  centerOfMass_ = local;
  if (data_) data_->impl->rebuildBody(*data_);
}

void Rigidbody::resetCenterOfMass() {
  automaticCenterOfMass_ = true;
  if (data_) data_->impl->markShape(*data_);
}

Vec3 Rigidbody::worldCenterOfMass() {
  Vec3 c = centerOfMass();
  // The local centre is unscaled, so it is only rotated and shifted, never scaled.
  return transform().position() + transform().rotation() * c;
}

Vec3 Rigidbody::inertiaTensor() {
  if (!data_) return Vec3::one();
  if (data_->shapeDirty || data_->impl->structureDirty) data_->impl->sync(false);
  return vec(data_->inertia);
}

Vec3 Rigidbody::velocity() const {
  return data_ ? vec(data_->body->getLinearVelocity()) : Vec3::zero();
}

void Rigidbody::setVelocity(Vec3 v) {
  if (!finite(v, "velocity") || !data_) return;
  btRigidBody& b = *data_->body;
  // The product is per axis: with a linear factor of (1, 0, 1), a velocity of (3, 4, 5) becomes
  // (3, 0, 5).
  b.setLinearVelocity(bt(v) * b.getLinearFactor());
  b.activate(true);
}

Vec3 Rigidbody::angularVelocity() const {
  return data_ ? vec(data_->body->getAngularVelocity()) : Vec3::zero();
}

void Rigidbody::setAngularVelocity(Vec3 w) {
  if (!finite(w, "angular velocity") || !data_) return;
  data_->body->setAngularVelocity(bt(w));
  // Works on the spin the body now holds, so it must follow the assignment.
  data_->impl->limitAngular(*data_);
  data_->body->activate(true);
}

Vec3 Rigidbody::pointVelocity(Vec3 p) const {
  if (!data_ || !p.isFinite()) return Vec3::zero();
  const btRigidBody& b = *data_->body;
  // Bullet wants the offset from the centre of mass in world axes, and returns v + w x r: a spin
  // of (0, 2, 0) at offset (3, 0, 0) adds (0, 0, -6).
  return vec(b.getVelocityInLocalPoint(bt(p) - b.getCenterOfMassPosition()));
}

Vec3 Rigidbody::position() const {
  return transform().position();
}
Quat Rigidbody::rotation() const {
  return transform().rotation();
}

void Rigidbody::movePosition(Vec3 p) {
  if (!finite(p, "position")) return;
  if (data_ && isKinematic()) {
    // Starts from a move already queued, so that movePosition and moveRotation before the same
    // step combine instead of the second undoing the first.
    btTransform base =
        data_->hasMove ? data_->moveTarget : btTransform(bt(rotation()), bt(position()));
    base.setOrigin(bt(p));
    data_->moveTarget = base;
    data_->hasMove = true;
    data_->glideFrame = 0;  // a move of its own: a later write teleports as ever
    return;
  }
  transform().setPosition(p);
}

void Rigidbody::moveRotation(Quat r) {
  if (!r.isFinite()) {
    log().warning("physics: refused a non-finite rotation on '" + gameObject().path() + "'");
    return;
  }
  r = r.normalized();
  if (data_ && isKinematic()) {
    btTransform base =
        data_->hasMove ? data_->moveTarget : btTransform(bt(rotation()), bt(position()));
    base.setRotation(bt(r));
    data_->moveTarget = base;
    data_->hasMove = true;
    data_->glideFrame = 0;  // a move of its own: a later write teleports as ever
    return;
  }
  transform().setRotation(r);
}

void Rigidbody::addForce(Vec3 f, ForceMode mode) {
  if (!finite(f, "force") || !data_) return;
  detail::BodyData& b = *data_;
  btVector3 v = bt(f);
  // The sums stay apart because mass and time affect each differently: in a 0.02 s step, 8 along z
  // on 4 kg adds 0.04 m/s as Force, 2 as Impulse, 0.16 as Acceleration and 8 as VelocityChange.
  switch (mode) {
    case ForceMode::Force:
      b.force += v;
      break;
    case ForceMode::Impulse:
      b.impulse += v;
      break;
    case ForceMode::Acceleration:
      b.accel += v;
      break;
    case ForceMode::VelocityChange:
      b.velChange += v;
      break;
  }
  b.pending = true;
}

void Rigidbody::addRelativeForce(Vec3 f, ForceMode mode) {
  if (!finite(f, "force")) return;
  // Turned to world axes now, so a later rotation before the step does not redirect it.
  addForce(rotation() * f, mode);
}

void Rigidbody::addTorque(Vec3 t, ForceMode mode) {
  if (!finite(t, "torque") || !data_) return;
  detail::BodyData& b = *data_;
  btVector3 v = bt(t);
  switch (mode) {
    case ForceMode::Force:
      b.torque += v;
      break;
    case ForceMode::Impulse:
      b.angImpulse += v;
      break;
    case ForceMode::Acceleration:
      b.angAccel += v;
      break;
    case ForceMode::VelocityChange:
      b.angVelChange += v;
      break;
  }
  b.pending = true;
}

void Rigidbody::addRelativeTorque(Vec3 t, ForceMode mode) {
  if (!finite(t, "torque")) return;
  addTorque(rotation() * t, mode);
}

void Rigidbody::addForceAtPosition(Vec3 f, Vec3 p, ForceMode mode) {
  if (!finite(f, "force") || !finite(p, "force position") || !data_) return;
  addForce(f, mode);
  // Lever times force: (0, 0, 1) applied 0.5 below the centre gives a torque of (-0.5, 0, 0).
  addTorque(cross(p - worldCenterOfMass(), f), mode);
}

bool Rigidbody::isSleeping() const {
  return data_ && !data_->body->isActive();
}

void Rigidbody::sleep() {
  if (!data_ || isKinematic()) return;
  // Cleared so that waking does not resume the old motion; forces already queued stay queued.
  data_->body->setLinearVelocity(btVector3(0, 0, 0));
  data_->body->setAngularVelocity(btVector3(0, 0, 0));
  data_->body->setActivationState(ISLAND_SLEEPING);
}

void Rigidbody::wakeUp() {
  if (data_) data_->body->activate(true);
}

}  // namespace motorua
