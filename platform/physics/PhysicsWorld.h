#pragma once
// The physics of one World: a Bullet world behind a narrow surface. It steps once per 0.02 s
// physics step (Stage::PhysicsSimulate, after the physics-step callbacks), writes the poses
// back root first, then raises trigger and collision events.
//
// Trigger zones raise enter, stay and exit once per collider pair and step, to the zone's
// object, the other collider's object and the object of its rigid body. Pairs need a body
// (kinematic counts) or a character controller on one side; trigger-trigger pairs raise
// nothing. A collider that is disabled, deactivated or destroyed while touching raises the
// exits at once. Bad values (non-finite forces, positions, rotations) are refused with a
// warning in the World's log and never reach Bullet. A body the step still flings past what
// floats hold is put back, with every body joined to it, at its transform and at rest.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/core/World.h"
#include "platform/math/Scalar.h"
#include "platform/physics/PhysicMaterial.h"
#include "platform/physics/PhysicsTypes.h"

namespace motorua {

class Collider;
namespace detail {
struct PhysicsImpl;
}

class PhysicsWorld : public WorldSystem {
 public:
  explicit PhysicsWorld(World& world);
  ~PhysicsWorld() override;
  /// The World's physics, created on first use.
  static PhysicsWorld& of(World& world) { return world.systemOrAdd<PhysicsWorld>(); }

  Vec3 gravity() const;
  /// m/s^2; (0, -9.81, 0) by default.
  void setGravity(Vec3 g);

  /// Closest hit along the ray. `direction` need not be unit length (zero gives no hit);
  /// `maxDistance` may be infinity. Triggers are never hit, nor the collider the ray starts
  /// inside; mesh faces only from the front.
  std::optional<RaycastHit> raycast(Vec3 origin, Vec3 direction, float maxDistance = kInfinity,
                                    int layerMask = Layers::DefaultRaycastLayers);
  /// Each ray answered exactly as raycast answers it, in one walk of the world's bounds for
  /// all of them: cheaper for rays cast close together with nothing moved in between.
  /// `hits` holds at least as many entries as `rays`.
  void raycasts(std::span<const RayQuery> rays, std::span<std::optional<RaycastHit>> hits);

  /// The pair stops (or resumes) colliding; kept while either is disabled and re-enabled.
  void ignoreCollision(const Collider& a, const Collider& b, bool ignore = true);
  bool isCollisionIgnored(const Collider& a, const Collider& b) const;
  /// Colliders on the two layers stop colliding (takes effect for new contacts). The pairs in
  /// content/physics/layers.json start ignored.
  void ignoreLayerCollision(int layerA, int layerB, bool ignore = true);
  bool getIgnoreLayerCollision(int layerA, int layerB) const;

  /// The shared material with this id: content/physics/materials.json gives its values
  /// ({"Tyre": {"staticFriction": 1.2, "dynamicFriction": 1.0}}); an id it does not list
  /// gets the defaults. Changing the returned object changes every collider using it.
  std::shared_ptr<PhysicMaterial> material(std::string_view id);

  /// Counts for tests and tools.
  int bodyCount() const;
  int colliderCount() const;
  /// Rays cast since the World began.
  std::uint64_t rayCount() const;

  void onStage(Stage s) override;
  void onTransformWritten(GameObject& go) override;
  void onTransformMoved(GameObject& go) override;
  void onRemoteDrivingChanged(GameObject& go) override;

  detail::PhysicsImpl& impl() { return *impl_; }

 private:
  void loadLayerCollisions(World& world);
  std::unique_ptr<detail::PhysicsImpl> impl_;
};

}  // namespace motorua
