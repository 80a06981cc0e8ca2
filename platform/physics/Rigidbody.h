#pragma once
// A simulated body. Its colliders are those on its object and on descendants up to the next
// Rigidbody. Forces and torques are accumulated and applied at the next physics step. Drag is
// ours: each step v *= max(0, 1 - drag * dt), after forces and gravity, before contacts.

#include "platform/core/Component.h"
#include "platform/math/Quat.h"
#include "platform/math/Vec.h"
#include "platform/physics/PhysicsTypes.h"

namespace motorua {

namespace detail {
struct BodyData;
struct PhysicsImpl;
}  // namespace detail

class Rigidbody : public Component {
 public:
  static constexpr float kDefaultMaxAngularVelocity = 7.0f;

  Rigidbody();

  float mass() const { return mass_; }
  void setMass(float kg);
  float drag() const { return drag_; }
  void setDrag(float d);
  float angularDrag() const { return angularDrag_; }
  void setAngularDrag(float d);
  bool useGravity() const { return useGravity_; }
  void setUseGravity(bool on) { useGravity_ = on; }

  /// A kinematic body is moved by its transform and by movePosition / moveRotation only;
  /// it pushes dynamic bodies and raises trigger events. A body at or below an object driven
  /// from another device is kinematic whatever it is set to; what it is set to comes back
  /// when that ends.
  bool isKinematic() const { return isKinematic_ || remote_; }
  void setKinematic(bool on);

  /// Rad/s; +infinity for unlimited.
  float maxAngularVelocity() const { return maxAngularVelocity_; }
  void setMaxAngularVelocity(float radPerSecond);

  /// Assigning a set replaces the previous one.
  RigidbodyConstraints constraints() const { return RigidbodyConstraints(constraints_); }
  void setConstraints(RigidbodyConstraints c);

  CollisionDetectionMode collisionDetectionMode() const {
    return CollisionDetectionMode(collisionDetectionMode_);
  }
  void setCollisionDetectionMode(CollisionDetectionMode m);
  int solverIterations() const { return solverIterations_; }
  void setSolverIterations(int n);

  /// Centre of mass in the body's local frame (metres, unscaled). Setting it keeps the
  /// object where it is; until set it follows the colliders' volume centroid.
  Vec3 centerOfMass();
  void setCenterOfMass(Vec3 local);
  void resetCenterOfMass();
  Vec3 worldCenterOfMass();
  /// Principal moments about the centre of mass, on the body's axes (kg m^2).
  Vec3 inertiaTensor();

  /// World-space velocity of the centre of mass (m/s).
  Vec3 velocity() const;
  void setVelocity(Vec3 v);
  /// World-space angular velocity (rad/s).
  Vec3 angularVelocity() const;
  void setAngularVelocity(Vec3 w);
  /// Velocity of a world point moving with the body.
  Vec3 pointVelocity(Vec3 worldPoint) const;

  Vec3 position() const;
  Quat rotation() const;
  /// Kinematic bodies move there during the next step (pushing what is in the way); a
  /// dynamic body is teleported at once with its velocities kept.
  void movePosition(Vec3 p);
  void moveRotation(Quat r);

  void addForce(Vec3 f, ForceMode mode = ForceMode::Force);
  void addRelativeForce(Vec3 f, ForceMode mode = ForceMode::Force);
  void addTorque(Vec3 t, ForceMode mode = ForceMode::Force);
  void addRelativeTorque(Vec3 t, ForceMode mode = ForceMode::Force);
  /// Force at a world point: the force at the centre of mass plus its torque about it.
  void addForceAtPosition(Vec3 f, Vec3 worldPoint, ForceMode mode = ForceMode::Force);

  bool isSleeping() const;
  void sleep();
  void wakeUp();

  void reflect(Reflector& r) override;
  void onEnable() override;
  void onDisable() override;

 private:
  friend struct detail::PhysicsImpl;
  bool finite(Vec3 v, const char* what) const;
  float mass_ = 1.0f;
  float drag_ = 0.0f;
  float angularDrag_ = 0.05f;
  bool useGravity_ = true;
  bool isKinematic_ = false;  // its own setting
  bool remote_ = false;       // driven from another device, as last seen by the physics
  bool automaticCenterOfMass_ = true;
  Vec3 centerOfMass_;
  float maxAngularVelocity_ = kDefaultMaxAngularVelocity;
  int constraints_ = 0;
  int collisionDetectionMode_ = 0;
  int solverIterations_ = 6;
  detail::BodyData* data_ = nullptr;
};

}  // namespace motorua
