/*
 * Looks up the material and textures once at start, then steps an index through the loaded list
 * and puts that texture on the shared material.
 */
#include "garage/TextureSwitcher.h"

#include "platform/core/World.h"
#include "platform/render/RenderWorld.h"

namespace motorua {

void TextureSwitcher::reflect(Reflector& r) {
  r.field("material", material);
  r.field("textures", textures);
  r.field("currentTextureIndex", currentTextureIndex);
}

void TextureSwitcher::onStart() {
  RenderWorld& render = world().systemOrAdd<RenderWorld>();
  if (!material.empty())
    if (auto m = render.material(material)) material_ = m.value();
  for (auto& name : textures) {
    auto t = render.texture(name);
    if (!t) {
      log().error(t.error());
      // One name that fails drops those already loaded, so the list is either complete or empty
      // and its indices match the names.
      loaded_.clear();
      break;
    }
    loaded_.push_back(t.value());
  }
  if (!material_ || loaded_.empty()) {
    log().error("Certifique-se de atribuir um material e adicionar texturas ao array.");
    return;
  }
  apply();
}

void TextureSwitcher::apply() {
  // The scene may set any index: it is brought into the list before use.
  const int n = int(loaded_.size());
  // The % operator keeps a negative sign, hence the second step: with 4 textures, -1 gives -1,
  // then 3. Callers make sure n is not zero.
  currentTextureIndex = ((currentTextureIndex % n) + n) % n;
  if (material_) material_->setMainTexture(loaded_[size_t(currentTextureIndex)]);
}

void TextureSwitcher::NextTexture() {
  if (loaded_.empty()) return;
  currentTextureIndex = (currentTextureIndex + 1) % int(loaded_.size());
  apply();
}

void TextureSwitcher::PreviousTexture() {
  if (loaded_.empty()) return;
  if (--currentTextureIndex < 0) currentTextureIndex = int(loaded_.size()) - 1;
  apply();
}

}  // namespace motorua
