#pragma once
// A static triangle mesh (the ground, walls, props). It is always static, even below a
// Rigidbody. Faces are one-sided for rays: counter-clockwise seen from the front.

#include <vector>

#include "platform/physics/Collider.h"

namespace motorua {

class MeshCollider : public Collider {
 public:
  MeshCollider() : Collider(Kind::Mesh) {}
  const std::vector<Vec3>& vertices() const { return vertices_; }
  const std::vector<int>& triangles() const { return triangles_; }
  /// Replaces the mesh: vertices in local space, three indices per triangle.
  void setMesh(std::vector<Vec3> vertices, std::vector<int> triangles);
  void reflect(Reflector& r) override;

 private:
  std::vector<Vec3> vertices_;
  std::vector<int> triangles_;
};

}  // namespace motorua
