#pragma once
// The renderer's GLSL programs and their uniform locations. Internal to platform/render's OpenGL
// backend.

#include "platform/core/Result.h"
#include "platform/math/Color.h"
#include "platform/render/GlApi.h"

namespace motorua::gl {

struct LitProgram {
  GLuint id = 0;
  GLint model, viewProj, normalMat, shadowMat, color, emission, unlit, sunDir, sunColor, ambient,
      shadows, shadowTexel, shadowMap, pointCount, pointPos, pointColor, pointRange, pointDir,
      pointCos, textured, mainTex;
  /// Links the program and finds its uniforms.
  Result<void> build();
};

/// Depth only, for the sun's shadow map.
struct DepthProgram {
  GLuint id = 0;
  GLint lightMvp = -1;
  Result<void> build();
};

struct SkyProgram {
  GLuint id = 0;
  GLint invViewProj, dayTop, dayHorizon, nightTop, nightHorizon, ground, blend;
  /// Links the program and finds its uniforms.
  Result<void> build();
};

struct ParticleProgram {
  GLuint id = 0;
  GLint viewProj, size, pixelsPerUnit, color;
  /// Links the program and finds its uniforms.
  Result<void> build();
};

void setColor3(GLint loc, Color c);

}  // namespace motorua::gl
