#pragma once
// Draws a mesh (a primitive by name or a static mesh from content/meshes/) with one material
// per sub-mesh. With a `bone` it is drawn where that bone is, its own local pose read as the
// offset from the bone: the body of a character can then hang under one object that hides it
// without taking the skeleton with it. Materials are shared assets until materials() is first read:
// from then on this renderer draws its own copies, so changing them leaves other renderers alone.

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Transform.h"
#include "platform/render/Mat4.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"

namespace motorua {

class MeshRenderer : public Component {
 public:
  void reflect(Reflector& r) override;
  void onCreate() override;
  void onDestroy() override;

  const std::shared_ptr<const Mesh>& mesh() const { return mesh_; }
  void setMesh(std::shared_ptr<const Mesh> m) { mesh_ = std::move(m); }

  int materialCount() const { return static_cast<int>(materials_.size()); }
  /// The materials as assigned, shared with every renderer that uses them.
  const std::vector<std::shared_ptr<Material>>& sharedMaterials() const { return materials_; }
  void setSharedMaterials(std::vector<std::shared_ptr<Material>> m);
  /// This renderer's own copies, made on the first call; later calls return the same ones.
  const std::vector<std::shared_ptr<Material>>& materials();
  /// Checked: an index out of range throws MissingReference.
  Material& material(int index);
  /// Replaces the list as it is (no copies are made); cheap enough for every step.
  void setMaterials(const std::vector<std::shared_ptr<Material>>& m);
  bool ownsMaterials() const { return own_; }

  bool castShadows = true;
  Ref<Transform> bone;  // optional: the transform this mesh moves with

  /// Where the mesh is drawn (the object's pose, or its local pose on the bone's).
  Mat4 modelMatrix() const;

 private:
  std::string meshName_ = "box";
  std::vector<std::string> materialNames_;
  std::shared_ptr<const Mesh> mesh_;
  std::vector<std::shared_ptr<Material>> materials_;
  bool own_ = false;
};

}  // namespace motorua
