#pragma once
// Value types shared by the physics components: force modes, freeze constraints, layers,
// ray hits and collision reports.

#include <array>
#include <cstdint>

#include "platform/core/Object.h"
#include "platform/math/Vec.h"

namespace motorua {

class Collider;
class Rigidbody;
class GameObject;

/// How addForce and addTorque turn their argument into a velocity change.
enum class ForceMode {
  Force = 0,           // newtons: dv = F / m * dt (torque: dw = I^-1 t dt)
  Impulse = 1,         // newton seconds: dv = F / m (dw = I^-1 t)
  VelocityChange = 2,  // dv = F, mass and inertia ignored
  Acceleration = 5,    // dv = F * dt, mass and inertia ignored
};

/// Freeze flags: positions on world axes, rotations about the body's own axes.
enum class RigidbodyConstraints : int {
  None = 0,
  FreezePositionX = 2,
  FreezePositionY = 4,
  FreezePositionZ = 8,
  FreezeRotationX = 16,
  FreezeRotationY = 32,
  FreezeRotationZ = 64,
  FreezePosition = 14,
  FreezeRotation = 112,
  FreezeAll = 126,
};
constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
  return RigidbodyConstraints(int(a) | int(b));
}
constexpr bool has(RigidbodyConstraints set, RigidbodyConstraints flag) {
  return (int(set) & int(flag)) == int(flag);
}

enum class CollisionDetectionMode {
  Discrete = 0,
  Continuous = 1,  // swept against the world, for fast bodies
  ContinuousDynamic = 2,
  ContinuousSpeculative = 3,
};

/// Layer numbers 0 ... 31 and masks over them.
namespace Layers {
inline constexpr int Default = 0;
inline constexpr int TransparentFX = 1;
inline constexpr int IgnoreRaycast = 2;  // never hit by rays cast with the default mask
inline constexpr int Water = 4;
inline constexpr int UI = 5;
inline constexpr int AllLayers = -1;
inline constexpr int DefaultRaycastLayers = ~(1 << IgnoreRaycast);
}  // namespace Layers

/// The closest hit of a ray.
struct RaycastHit {
  Ref<Collider> collider;
  Ref<Rigidbody> rigidbody;  // unset for static colliders
  Vec3 point;
  Vec3 normal;  // surface normal at the hit, facing the ray
  float distance = 0;
};

/// One ray of PhysicsWorld::raycasts, as raycast takes it.
struct RayQuery {
  Vec3 origin;
  Vec3 direction;
  float maxDistance = kInfinity;
  int layerMask = Layers::DefaultRaycastLayers;
};

struct ContactPoint {
  Vec3 point;
  Vec3 normal;  // away from the other collider, toward this one
  float separation = 0;
};

/// What a collision callback receives. Pointers are valid during the callback only.
struct Collision {
  Collider* collider = nullptr;      // the other collider
  Rigidbody* rigidbody = nullptr;    // the other collider's body, or null
  GameObject* gameObject = nullptr;  // the other collider's object
  Collider* thisCollider = nullptr;  // ours
  Vec3 relativeVelocity;             // the other's velocity minus ours, before the step
  Vec3 impulse;                      // total contact impulse of the step, on us
  int contactCount = 0;
  std::array<ContactPoint, 4> contacts{};
};

}  // namespace motorua
