#pragma once
// A joint between this object's Rigidbody and a connected one (or the world when unset).
// Joint space: x along `axis`, y along `secondaryAxis`, z = x cross y, with both frames
// captured from the bodies' poses when the joint is built or its axis is set.
//
// Locks and hard angular limits are constraint rows in the solve; soft linear limits and all drives
// are our own implicit springs, applied at the anchors once per step.

#include "platform/core/Component.h"
#include "platform/math/Quat.h"
#include "platform/math/Scalar.h"
#include "platform/math/Vec.h"

namespace motorua {

class Rigidbody;
namespace detail {
struct JointData;
struct PhysicsImpl;
}  // namespace detail

enum class ConfigurableJointMotion { Locked = 0, Limited = 1, Free = 2 };
/// XAndYZ: angularXDrive twists about x and angularYZDrive swings; Slerp: slerpDrive alone.
enum class RotationDriveMode { XAndYZ = 0, Slerp = 1 };

struct SoftJointLimit {
  float limit = 0;            // metres for linear limits, degrees for angular ones
  float bounciness = 0;       // 0 ... 1
  float contactDistance = 0;  // kept for content; not used
  void reflect(Reflector& r) {
    r.field("limit", limit);
    r.field("bounciness", bounciness);
    r.field("contactDistance", contactDistance);
  }
};

/// With spring > 0 the limit is soft: past it a spring (N/m) and damper (N s/m) pull back.
struct SoftJointLimitSpring {
  float spring = 0;
  float damper = 0;
  void reflect(Reflector& r) {
    r.field("spring", spring);
    r.field("damper", damper);
  }
};

struct JointDrive {
  float positionSpring = 0;        // N/m or N m/rad (per kg with useAcceleration)
  float positionDamper = 0;        // N s/m or N m s/rad
  float maximumForce = kInfinity;  // N or N m
  bool useAcceleration = false;    // true: the spring ignores the bodies' masses
  void reflect(Reflector& r) {
    r.field("positionSpring", positionSpring);
    r.field("positionDamper", positionDamper);
    r.field("maximumForce", maximumForce);
    r.field("useAcceleration", useAcceleration);
  }
};

class ConfigurableJoint : public Component {
 public:
  // Tuning, read at every step.
  ConfigurableJointMotion xMotion = ConfigurableJointMotion::Free;
  ConfigurableJointMotion yMotion = ConfigurableJointMotion::Free;
  ConfigurableJointMotion zMotion = ConfigurableJointMotion::Free;
  ConfigurableJointMotion angularXMotion = ConfigurableJointMotion::Free;
  ConfigurableJointMotion angularYMotion = ConfigurableJointMotion::Free;
  ConfigurableJointMotion angularZMotion = ConfigurableJointMotion::Free;
  /// Largest distance of the anchor from the connected anchor over the limited linear axes.
  SoftJointLimit linearLimit;
  SoftJointLimitSpring linearLimitSpring;
  SoftJointLimit lowAngularXLimit;   // degrees, usually negative
  SoftJointLimit highAngularXLimit;  // degrees
  SoftJointLimit angularYLimit;      // degrees, symmetric, at most 90
  SoftJointLimit angularZLimit;      // degrees, symmetric
  JointDrive xDrive, yDrive, zDrive;
  JointDrive angularXDrive, angularYZDrive, slerpDrive;
  RotationDriveMode rotationDriveMode = RotationDriveMode::XAndYZ;
  /// Where the drives pull the anchor, in joint space, relative to the connected anchor.
  Vec3 targetPosition;
  Vec3 targetVelocity;
  /// Wanted change of this body's rotation relative to the connected body since the frames
  /// were captured, in the connected body's axes (world axes without one): the body is
  /// driven toward connected.rotation * targetRotation * (relative rotation at capture).
  Quat targetRotation;
  /// Rad/s, in the connected body's axes.
  Vec3 targetAngularVelocity;
  bool enableCollision = false;  // false: the two bodies do not collide with each other
  // Kept for content; the step ignores them.
  int projectionMode = 0;
  float projectionDistance = 0.1f;
  float projectionAngle = 180.0f;
  bool enablePreprocessing = true;
  bool configuredInWorldSpace = false;
  bool swapBodies = false;

  Rigidbody* connectedBody() const { return connectedBody_.get(); }
  void setConnectedBody(Rigidbody* rb);
  /// Local space of this object.
  Vec3 anchor() const { return anchor_; }
  void setAnchor(Vec3 a);
  /// Local space of the connected body (world space without one).
  Vec3 connectedAnchor() const { return connectedAnchor_; }
  void setConnectedAnchor(Vec3 a);
  bool autoConfigureConnectedAnchor() const { return autoConfigureConnectedAnchor_; }
  void setAutoConfigureConnectedAnchor(bool on) { autoConfigureConnectedAnchor_ = on; }
  Vec3 axis() const { return axis_; }
  /// Re-captures the joint's frames and reference rotation from the current poses; the
  /// anchors stay as they are.
  void setAxis(Vec3 a);
  Vec3 secondaryAxis() const { return secondaryAxis_; }
  void setSecondaryAxis(Vec3 a);

  void reflect(Reflector& r) override;
  void onEnable() override;
  void onDisable() override;

 private:
  friend struct detail::PhysicsImpl;
  void rebuild(bool keepAnchors);
  Ref<Rigidbody> connectedBody_;
  Vec3 anchor_;
  Vec3 connectedAnchor_;
  bool autoConfigureConnectedAnchor_ = true;
  Vec3 axis_ = Vec3::right();
  Vec3 secondaryAxis_ = Vec3::up();
  detail::JointData* data_ = nullptr;
};

}  // namespace motorua
