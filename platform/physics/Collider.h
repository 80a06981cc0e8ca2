#pragma once
// Base of every collider. A collider belongs to the nearest enabled Rigidbody at or above its
// object, as a part of that body's compound shape; with none it is static. Colliders of
// inactive objects and disabled colliders are out of the world.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/core/Component.h"
#include "platform/math/Vec.h"
#include "platform/physics/PhysicMaterial.h"

namespace motorua {

class Rigidbody;
class PhysicsWorld;
namespace detail {
struct ColliderData;
struct PhysicsImpl;
}  // namespace detail

class Collider : public Component {
 public:
  enum class Kind { Box, Sphere, Capsule, Mesh, Character };

  Kind kind() const { return kind_; }
  bool isTrigger() const { return isTrigger_; }
  void setTrigger(bool on);
  /// Centre of the shape in the object's local space.
  Vec3 center() const { return center_; }
  void setCenter(Vec3 c);

  /// The material id given in content (an entry of content/physics/materials.json), or "".
  const std::string& materialId() const { return material_; }
  /// The shared material: every collider naming the same id holds the same one. Null means
  /// the default (static and dynamic friction 0.6, no bounce).
  const std::shared_ptr<PhysicMaterial>& sharedMaterial();
  void setSharedMaterial(std::shared_ptr<PhysicMaterial> m);

  /// The body this collider is a part of (null when static or out of the world).
  Rigidbody* attachedRigidbody() const;
  /// Stable id used by ignore pairs; kept across disable and enable.
  std::uint32_t physicsId() const { return id_; }

  void reflect(Reflector& r) override;
  void onEnable() override;
  void onDisable() override;

 protected:
  explicit Collider(Kind k);
  /// The shape's dimensions changed: rebuild it before the next step.
  void shapeChanged();

 private:
  friend struct detail::PhysicsImpl;
  friend class PhysicsWorld;
  friend class CharacterController;
  Kind kind_;
  Vec3 center_;
  bool isTrigger_ = false;
  std::string material_;
  std::shared_ptr<PhysicMaterial> sharedMaterial_;
  bool materialResolved_ = false;
  std::uint32_t id_;
  // Ignored pairs it is in (a pair check looks the pair up only when both are in some).
  mutable std::uint32_t ignoredPairs_ = 0;
  detail::ColliderData* data_ = nullptr;
};

}  // namespace motorua
