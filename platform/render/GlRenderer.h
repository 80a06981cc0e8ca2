#pragma once
// Draws prepared frames with OpenGL 3.3 core (the GLES 3.0 subset): lit meshes with the
// sun's soft shadow map and a few point lights, the gradient sky, particles. Create it with
// a current GL context and destroy it before the context goes.

#include <memory>

#include "platform/core/Result.h"
#include "platform/render/RenderWorld.h"

namespace motorua {

class GlRenderer : public RenderBackend {
 public:
  /// Compiles the shaders; fails with the compiler's message.
  static Result<std::unique_ptr<GlRenderer>> create(RenderWorld& world);
  ~GlRenderer() override;
  void draw(const RenderFrame& frame) override;

 private:
  struct Impl;
  explicit GlRenderer(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace motorua
