#pragma once
// Triangle meshes: the primitives (box, sphere, cylinder, capsule, plane) and static meshes
// from content, each with one or more sub-meshes (one per material slot).

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Result.h"
#include "platform/math/Vec.h"

namespace motorua {

struct Mesh {
  std::string name;
  std::vector<Vec3> positions;
  std::vector<Vec3> normals;
  std::vector<std::vector<std::uint32_t>> submeshes;  // triangle lists into the vertices
  Vec3 boundsCenter;                                  // local-space bounding sphere
  float boundsRadius = 0;

  /// The drawing backend's handle for this mesh (0: not uploaded yet).
  mutable std::uint32_t backendSlot = 0;

  /// Recomputes the bounding sphere from the positions.
  void computeBounds();
  /// Vertex normals averaged from the faces that share each vertex.
  void computeNormals();
};

/// The primitives at the sizes a scene expects: a unit box, sphere and capsule (1 wide,
/// the capsule and cylinder 2 tall), and a 10 x 10 plane on y = 0 facing up.
/// "box2" and "cylinder2" are the box and the cylinder with their top faces in a second
/// sub-mesh. Unknown names give an error.
Result<std::shared_ptr<const Mesh>> makePrimitive(std::string_view name);
bool isPrimitiveName(std::string_view name);

/// A static mesh from JSON text: {"positions": [x, y, z, ...], "indices": [...]} or
/// {"positions": [...], "submeshes": [[...], [...]]}; normals are computed.
Result<std::shared_ptr<const Mesh>> parseMesh(std::string_view json, std::string name);

}  // namespace motorua
