#pragma once
// Cycles a material's main texture through a list; every object drawn with that material
// changes with it. The choice is not kept.

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/render/Material.h"
#include "platform/render/Texture.h"

namespace motorua {

class TextureSwitcher : public Component {
 public:
  std::string material;               // the shared material (content name)
  std::vector<std::string> textures;  // texture names, in cycling order
  int currentTextureIndex = 0;        // the texture applied

  void NextTexture();
  void PreviousTexture();

  /// The material and textures as loaded at start (unset when they did not load).
  const std::shared_ptr<Material>& sharedMaterial() const { return material_; }

  void reflect(Reflector& r) override;
  void onStart() override;

 private:
  void apply();
  std::shared_ptr<Material> material_;
  std::vector<std::shared_ptr<const Texture>> loaded_;
};

}  // namespace motorua
