/*
 * Connects a joint's settings to the physics world: enabling registers the joint, and the setters
 * store a value and then update what was built from it. Changing the connected body or this body's
 * anchor discards the constraint and marks it to be built again, while axis and connected anchor
 * changes on a built joint only re-capture its frames in place. data_ links the joint to the
 * solver's state, and while it is null a setter just stores its value.
 */
#include "platform/physics/ConfigurableJoint.h"

#include "platform/core/GameObject.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/detail/PhysicsImpl.h"

namespace motorua {

// The members are handed over directly, so a value written through the reflector skips the
// setters' finite checks and their rebuild.
void ConfigurableJoint::reflect(Reflector& r) {
  r.field("connectedBody", connectedBody_);
  r.field("anchor", anchor_);
  r.field("connectedAnchor", connectedAnchor_);
  r.field("autoConfigureConnectedAnchor", autoConfigureConnectedAnchor_);
  r.field("axis", axis_);
  r.field("secondaryAxis", secondaryAxis_);
  r.field("xMotion", xMotion);
  r.field("yMotion", yMotion);
  r.field("zMotion", zMotion);
  r.field("angularXMotion", angularXMotion);
  r.field("angularYMotion", angularYMotion);
  r.field("angularZMotion", angularZMotion);
  r.field("linearLimit", linearLimit);
  r.field("linearLimitSpring", linearLimitSpring);
  r.field("lowAngularXLimit", lowAngularXLimit);
  r.field("highAngularXLimit", highAngularXLimit);
  r.field("angularYLimit", angularYLimit);
  r.field("angularZLimit", angularZLimit);
  r.field("xDrive", xDrive);
  r.field("yDrive", yDrive);
  r.field("zDrive", zDrive);
  r.field("angularXDrive", angularXDrive);
  r.field("angularYZDrive", angularYZDrive);
  r.field("slerpDrive", slerpDrive);
  r.field("rotationDriveMode", rotationDriveMode);
  r.field("targetPosition", targetPosition);
  r.field("targetVelocity", targetVelocity);
  r.field("targetRotation", targetRotation);
  r.field("targetAngularVelocity", targetAngularVelocity);
  r.field("enableCollision", enableCollision);
  r.field("projectionMode", projectionMode);
  r.field("projectionDistance", projectionDistance);
  r.field("projectionAngle", projectionAngle);
  r.field("enablePreprocessing", enablePreprocessing);
  r.field("configuredInWorldSpace", configuredInWorldSpace);
  r.field("swapBodies", swapBodies);
}

void ConfigurableJoint::onEnable() {
  PhysicsWorld::of(world()).impl().addJoint(*this);
}

void ConfigurableJoint::onDisable() {
  if (data_) data_->impl->removeJoint(data_);
}

void ConfigurableJoint::rebuild(bool keepAnchors) {
  if (!data_) return;
  detail::JointData& j = *data_;
  if (j.constraint && keepAnchors) {
    j.impl->captureJoint(j, true);
    return;
  }
  // The world keeps a raw pointer to the constraint, so it must be taken out before reset() frees
  // it.
  if (j.constraint) j.impl->dyn.removeConstraint(j.constraint.get());
  j.constraint.reset();
  j.a = j.b = nullptr;
  j.needsBuild = true;
  j.impl->jointsDirty = true;
  // buildJoint takes a set hadConnected with no connected body to mean the body was lost, and
  // waits. Cleared here, a null body attaches the joint to the world.
  j.hadConnected = false;
}

void ConfigurableJoint::setConnectedBody(Rigidbody* rb) {
  connectedBody_ = rb;
  rebuild(false);
}

void ConfigurableJoint::setAnchor(Vec3 a) {
  if (!a.isFinite()) return log().warning("physics: refused a non-finite joint anchor");
  anchor_ = a;
  rebuild(false);
}

void ConfigurableJoint::setConnectedAnchor(Vec3 a) {
  if (!a.isFinite()) return log().warning("physics: refused a non-finite joint anchor");
  connectedAnchor_ = a;
  // An anchor set by hand must survive later builds; with this still true, buildJoint's capture
  // would overwrite it.
  autoConfigureConnectedAnchor_ = false;
  if (data_ && data_->constraint) data_->impl->captureJoint(*data_, true);
}

void ConfigurableJoint::setAxis(Vec3 a) {
  if (!a.isFinite()) return log().warning("physics: refused a non-finite joint axis");
  axis_ = a;
  rebuild(true);
}

void ConfigurableJoint::setSecondaryAxis(Vec3 a) {
  if (!a.isFinite()) return log().warning("physics: refused a non-finite joint axis");
  secondaryAxis_ = a;
  rebuild(true);
}

}  // namespace motorua
