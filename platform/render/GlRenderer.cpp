// The OpenGL backend draws the frame the render world describes, each frame in the same passes:
// the sun's shadow map (from the view that covers the screen), then per camera view its clear
// (the sky or a colour), the lit meshes and the particles. Meshes are uploaded on first use and
// found again by a slot kept on the mesh, so a frame does no lookups; all within OpenGL ES 3.0.

#include "platform/render/GlRenderer.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/render/Camera.h"
#include "platform/render/GlApi.h"
#include "platform/render/GlPrograms.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"

namespace motorua {

namespace {

// One mesh's GL objects, made by gpu(const Mesh&). The sub-meshes share one vertex and one index
// buffer, and a Range marks the part of the index buffer that one sub-mesh draws.
struct GpuMesh {
  const Mesh* mesh = nullptr;
  GLuint vao = 0, vbo = 0, ibo = 0;
  struct Range {
    GLsizei count;
    size_t offset;  // bytes into the index buffer
  };
  std::vector<Range> submeshes;
};

// The sky's look when its material leaves a colour out.
constexpr Color kDayTop{0.24f, 0.47f, 0.85f, 1}, kDayHorizon{0.72f, 0.83f, 0.95f, 1},
    kNightTop{0.01f, 0.02f, 0.06f, 1}, kNightHorizon{0.06f, 0.08f, 0.16f, 1},
    kGround{0.30f, 0.28f, 0.25f, 1};

}  // namespace

// Holds the GL objects and runs the passes. draw() sets the common state, shadowPass() fills the
// depth map and shadowMatrix, and drawView() reads both for each camera. The passes share GL's
// global state, so one that turns off depth writes or turns on blending has to undo it before the
// next.
struct GlRenderer::Impl {
  // Held by reference, so the render world must outlive the renderer.
  RenderWorld& world;
  gl::LitProgram lit;
  gl::DepthProgram depthOnly;
  gl::SkyProgram sky;
  gl::ParticleProgram particles;
  GLuint emptyVao = 0;  // the sky's triangle comes from gl_VertexID
  GLuint particleVao = 0, particleVbo = 0;
  std::vector<float> particleScratch;
  // Entry i belongs to slot i + 1. Entries are never removed or reordered, since the slots kept on
  // the meshes would then point at the wrong ones.
  std::vector<GpuMesh> meshes;
  struct GpuTexture {
    const Texture* texture = nullptr;
    GLuint id = 0;
  };
  std::vector<GpuTexture> textures;
  GLuint shadowFbo = 0, shadowTex = 0;
  int shadowSize = 0;
  Mat4 shadowMatrix;

  explicit Impl(RenderWorld& w) : world(w) {}

  // Deleting the name 0 does nothing in GL, so vertex arrays and buffers that create() hadn't
  // reached when a shader failed need no check here.
  ~Impl() {
    for (auto& m : meshes) {
      glDeleteVertexArrays(1, &m.vao);
      glDeleteBuffers(1, &m.vbo);
      glDeleteBuffers(1, &m.ibo);
    }
    for (auto& t : textures) glDeleteTextures(1, &t.id);
    glDeleteVertexArrays(1, &emptyVao);
    glDeleteVertexArrays(1, &particleVao);
    glDeleteBuffers(1, &particleVbo);
    if (shadowFbo) glDeleteFramebuffers(1, &shadowFbo);
    if (shadowTex) glDeleteTextures(1, &shadowTex);
    glDeleteProgram(lit.id);
    glDeleteProgram(depthOnly.id);
    glDeleteProgram(sky.id);
    glDeleteProgram(particles.id);
  }

  // Slots count from 1, so 0 means not uploaded. The address check rejects a slot that was copied
  // along with a Mesh. Contents aren't compared: vertices changed after the first draw don't reach
  // the GPU. The returned reference lasts only until the next mesh upload, because push_back may
  // move the entries.
  const GpuMesh& gpu(const Mesh& m) {
    if (m.backendSlot > 0 && m.backendSlot <= meshes.size() && meshes[m.backendSlot - 1].mesh == &m)
      return meshes[m.backendSlot - 1];
    GpuMesh g;
    g.mesh = &m;
    std::vector<float> interleaved;
    interleaved.reserve(m.positions.size() * 6);
    for (size_t i = 0; i < m.positions.size(); ++i) {
      // Positions without a normal get an upward one, so each vertex still has its six floats.
      Vec3 p = m.positions[i], n = i < m.normals.size() ? m.normals[i] : Vec3::up();
      interleaved.insert(interleaved.end(), {p.x, p.y, p.z, n.x, n.y, n.z});
    }
    std::vector<std::uint32_t> indices;
    for (auto& s : m.submeshes) {
      // The offset is taken before this sub-mesh's indices are appended. Sub-meshes of 36 and 12
      // indices give {36, 0} and {12, 144}, as 36 indices fill 144 bytes.
      g.submeshes.push_back({static_cast<GLsizei>(s.size()), indices.size() * 4});
      indices.insert(indices.end(), s.begin(), s.end());
    }
    glGenVertexArrays(1, &g.vao);
    glBindVertexArray(g.vao);
    glGenBuffers(1, &g.vbo);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(interleaved.size() * 4),
                 interleaved.data(), GL_STATIC_DRAW);
    glGenBuffers(1, &g.ibo);
    // The vertex array records this binding while it is bound, so a draw needs only
    // glBindVertexArray. Unbinding the index buffer before the array would lose it.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * 4),
                 indices.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 24, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 24, reinterpret_cast<void*>(12));
    glBindVertexArray(0);
    meshes.push_back(std::move(g));
    m.backendSlot = static_cast<std::uint32_t>(meshes.size());
    return meshes.back();
  }

  /// The texture on the GPU, uploaded on first use (repeating, mipmapped).
  GLuint gpu(const Texture& t) {
    // Uses the same slot scheme as the meshes. A first upload binds the texture to whichever unit
    // is active, so the caller picks the unit beforehand; a hit binds nothing.
    if (t.backendSlot > 0 && t.backendSlot <= textures.size() &&
        textures[t.backendSlot - 1].texture == &t)
      return textures[t.backendSlot - 1].id;
    GpuTexture g{&t, 0};
    glGenTextures(1, &g.id);
    glBindTexture(GL_TEXTURE_2D, g.id);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t.width, t.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 t.rgba.data());
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    textures.push_back(g);
    t.backendSlot = static_cast<std::uint32_t>(textures.size());
    return g.id;
  }

  void ensureShadowMap(int size) {
    // The map is reallocated only when the wanted size changes, so calling this on each shadowed
    // frame costs nothing.
    if (size == shadowSize) return;
    if (!shadowTex) glGenTextures(1, &shadowTex);
    glBindTexture(GL_TEXTURE_2D, shadowTex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // A lookup now compares a reference depth with the stored one and passes when it is less or
    // equal, meaning nothing nearer the light covers the point.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    if (!shadowFbo) glGenFramebuffers(1, &shadowFbo);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex, 0);
    // There is no colour attachment, so the draw and read buffers are turned off; desktop GL 3.3
    // would otherwise treat the framebuffer as incomplete.
    GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    shadowSize = size;
  }

  // Needs a view and a sun: draw() returns early when there are no views, and f.shadows may be set
  // only when f.sun is.
  void shadowPass(const RenderFrame& f) {
    ensureShadowMap(world.quality().shadowMapSize);
    // A box around the camera that covers the screen, seen from the sun.
    const float half = 60, depth = 400;
    // The box is 120 m wide and centred 30 m ahead of the camera, which moves its coverage towards
    // what the camera sees.
    Vec3 focus =
        f.views.back().position + f.views.back().camera->transform().forward() * (half * 0.5f);
    Quat sunRot = f.sun->transform().rotation();
    // The light's eye stands 200 m back against the sun's direction, so the focus lies midway in
    // the 400 m depth range and casters on both sides of it are caught.
    Mat4 lightView = Mat4::view(focus - f.sunDirection * (depth * 0.5f), sunRot);
    Mat4 lightProj = Mat4::orthographic(-half, half, -half, half, 0.5f, depth);
    Mat4 lightVp = lightProj * lightView;
    Mat4 bias;  // clip space -1 ... 1 to texture space 0 ... 1
    // Mat4 starts as the identity, so the w row can stay. A clip depth of 0 becomes 0.5 * 0 + 0.5
    // = 0.5.
    bias.at(0, 0) = bias.at(1, 1) = bias.at(2, 2) = 0.5f;
    bias.at(0, 3) = bias.at(1, 3) = bias.at(2, 3) = 0.5f;
    shadowMatrix = bias * lightVp;

    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
    glViewport(0, 0, shadowSize, shadowSize);
    // glClear obeys the depth mask, so this relies on drawSky() and drawParticles() having turned
    // depth writes back on.
    glClear(GL_DEPTH_BUFFER_BIT);
    glUseProgram(depthOnly.id);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Pushes the stored depths slightly away from the light, so that rounding doesn't make a lit
    // surface shadow itself.
    glPolygonOffset(2.0f, 4.0f);
    // Every drawable once, from the items of the last view (the one that covers the screen).
    const CameraView& v = f.views.back();
    for (size_t i = v.firstItem; i < v.firstItem + v.itemCount; ++i) {
      const DrawItem& item = f.items[i];
      if (!item.renderer->castShadows) continue;
      const GpuMesh& g = gpu(*item.renderer->mesh());
      Mat4 mvp = lightVp * item.model;
      glUniformMatrix4fv(depthOnly.lightMvp, 1, GL_FALSE, mvp.m);
      glBindVertexArray(g.vao);
      for (auto& s : g.submeshes)
        glDrawElements(GL_TRIANGLES, s.count, GL_UNSIGNED_INT, reinterpret_cast<void*>(s.offset));
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  }

  void drawSky(const Material& m, const Mat4& view, const Mat4& proj) {
    // getColor() gives black for an unknown name, so hasColor() is asked first to let the fallback
    // through.
    auto pick = [&](const char* name, Color fallback) {
      return m.hasColor(name) ? m.getColor(name) : fallback;
    };
    glUseProgram(sky.id);
    // Rotation only: the sky is infinitely far away.
    Mat4 rot = view;
    rot.at(0, 3) = rot.at(1, 3) = rot.at(2, 3) = 0;
    Mat4 inv = (proj * rot).inverse();
    glUniformMatrix4fv(sky.invViewProj, 1, GL_FALSE, inv.m);
    gl::setColor3(sky.dayTop, pick("_DayTop", kDayTop));
    gl::setColor3(sky.dayHorizon, pick("_DayHorizon", kDayHorizon));
    gl::setColor3(sky.nightTop, pick("_NightTop", kNightTop));
    gl::setColor3(sky.nightHorizon, pick("_NightHorizon", kNightHorizon));
    gl::setColor3(sky.ground, pick("_Ground", kGround));
    glUniform1f(sky.blend, m.getFloat("_Blend"));
    // With depth neither tested nor written, the sky fills the screen but leaves the cleared
    // depth, and the meshes drawn next cover it. Culling is off so that the triangle's winding
    // doesn't matter.
    glDepthMask(GL_FALSE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(emptyVao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glEnable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
  }

  void drawView(const RenderFrame& f, const CameraView& v) {
    const Camera& cam = *v.camera;
    switch (cam.clearFlags) {
      // A view that asks for the sky when the frame has none falls through to its background
      // colour.
      case CameraClear::Skybox:
        if (f.sky) {
          glClear(GL_DEPTH_BUFFER_BIT);
          drawSky(*f.sky, v.view, v.projection);
          break;
        }
        [[fallthrough]];
      case CameraClear::SolidColor:
        glClearColor(cam.backgroundColor.r, cam.backgroundColor.g, cam.backgroundColor.b, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        break;
      // Keeps the colours of the earlier views, so this view is drawn on top of them.
      case CameraClear::DepthOnly:
        glClear(GL_DEPTH_BUFFER_BIT);
        break;
    }

    Mat4 viewProj = v.projection * v.view;
    glUseProgram(lit.id);
    glUniformMatrix4fv(lit.viewProj, 1, GL_FALSE, viewProj.m);
    glUniformMatrix4fv(lit.shadowMat, 1, GL_FALSE, shadowMatrix.m);
    glUniform3f(lit.sunDir, f.sunDirection.x, f.sunDirection.y, f.sunDirection.z);
    gl::setColor3(lit.sunColor, f.sunColor);
    gl::setColor3(lit.ambient, f.ambient);
    glUniform1f(lit.shadows, f.shadows ? 1.0f : 0.0f);
    glUniform1f(lit.shadowTexel, shadowSize > 0 ? 1.0f / shadowSize : 0.0f);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, shadowTex);
    glUniform1i(lit.shadowMap, 0);
    glUniform1i(lit.mainTex, 1);
    int points = static_cast<int>(f.pointLights.size());
    glUniform1i(lit.pointCount, points);
    for (int i = 0; i < points; ++i) {
      const auto& p = f.pointLights[static_cast<size_t>(i)];
      // Adding i relies on the elements of a uniform array having consecutive locations. The count
      // isn't capped here, so the frame must hold no more lights than the shader's arrays.
      glUniform3f(lit.pointPos + i, p.position.x, p.position.y, p.position.z);
      gl::setColor3(lit.pointColor + i, p.color);
      glUniform1f(lit.pointRange + i, std::max(p.range, 0.01f));
      glUniform3f(lit.pointDir + i, p.direction.x, p.direction.y, p.direction.z);
      glUniform1f(lit.pointCos + i, p.cosHalfAngle);
    }

    for (size_t i = v.firstItem; i < v.firstItem + v.itemCount; ++i) {
      const DrawItem& item = f.items[i];
      // This reference stays good through the loop below, because the gpu() call there adds
      // textures, not meshes.
      const GpuMesh& g = gpu(*item.renderer->mesh());
      // For an empty list, size() - 1 below would wrap round to a huge index.
      if (g.submeshes.empty()) continue;
      glUniformMatrix4fv(lit.model, 1, GL_FALSE, item.model.m);
      Mat4 nm = item.model.normalMatrix();
      glUniformMatrix4fv(lit.normalMat, 1, GL_FALSE, nm.m);
      glBindVertexArray(g.vao);
      const auto& mats = item.renderer->sharedMaterials();
      // Extra materials draw the last sub-mesh again, over the first pass.
      size_t passes = std::max(mats.size(), g.submeshes.size());
      // With 3 materials and 2 sub-meshes the passes draw sub-meshes 0, 1, 1; with 1 material and
      // 2 sub-meshes both use material 0. A repeated pass survives the depth test because draw()
      // sets GL_LEQUAL.
      for (size_t k = 0; k < passes; ++k) {
        const Material* m = mats[std::min(k, mats.size() - 1)].get();
        if (!m) continue;
        const auto& s = g.submeshes[std::min(k, g.submeshes.size() - 1)];
        Color c = m->color(), e = m->litEmission();
        glUniform4f(lit.color, c.r, c.g, c.b, c.a);
        glUniform3f(lit.emission, e.r, e.g, e.b);
        glUniform1f(lit.unlit, m->shader() == "standard" ? 0.0f : 1.0f);
        if (const Texture* t = m->mainTexture().get()) {
          // Unit 1 must be active before gpu(*t) runs, since a first upload would otherwise
          // replace the shadow map on unit 0.
          glActiveTexture(GL_TEXTURE1);
          glBindTexture(GL_TEXTURE_2D, gpu(*t));
          glActiveTexture(GL_TEXTURE0);
          glUniform1f(lit.textured, 1.0f);
        } else {
          glUniform1f(lit.textured, 0.0f);
        }
        glDrawElements(GL_TRIANGLES, s.count, GL_UNSIGNED_INT, reinterpret_cast<void*>(s.offset));
      }
    }

    if (!f.emitters.empty()) drawParticles(f, viewProj, v);
  }

  void drawParticles(const RenderFrame& f, const Mat4& viewProj, const CameraView& v) {
    glUseProgram(particles.id);
    glUniformMatrix4fv(particles.viewProj, 1, GL_FALSE, viewProj.m);
    // Pixels per metre at unit distance, from the vertical field of view.
    float ppu = f.height / (2 * std::tan(v.camera->fieldOfView * kDegToRad * 0.5f));
    glUniform1f(particles.pixelsPerUnit, ppu);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Particles are still tested against the meshes' depth but don't write their own, so one
    // particle can't hide another behind its transparent parts.
    glDepthMask(GL_FALSE);
    glBindVertexArray(particleVao);
    glBindBuffer(GL_ARRAY_BUFFER, particleVbo);
    for (const ParticleSystem* p : f.emitters) {
      particleScratch.clear();
      // Each particle becomes four floats: its position and the share of life left. Age 1.5 in a
      // lifetime of 2 gives 0.25. The floor of 1e-3 prevents a division by zero.
      for (auto& q : p->particles())
        particleScratch.insert(particleScratch.end(), {q.position.x, q.position.y, q.position.z,
                                                       1 - q.age / std::max(p->lifetime, 1e-3f)});
      // The emitters share this buffer. Respecifying it whole gives each draw its own data, and an
      // emitter without particles simply draws zero points.
      glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(particleScratch.size() * 4),
                   particleScratch.data(), GL_STREAM_DRAW);
      glUniform1f(particles.size, p->size);
      glUniform4f(particles.color, p->color.r, p->color.g, p->color.b, p->color.a);
      glDrawArrays(GL_POINTS, 0, static_cast<GLsizei>(p->particles().size()));
    }
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
  }

  void draw(const RenderFrame& f) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    // Game space is left-handed and the view flips z, so outward faces wind clockwise.
    glFrontFace(GL_CW);
    glDisable(GL_BLEND);
    if (f.views.empty()) {
      glViewport(0, 0, f.width, f.height);
      glClearColor(0, 0, 0, 1);
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      return;
    }
    // Runs before the viewport is set, because shadowPass() leaves it at the shadow map's size.
    if (f.shadows) shadowPass(f);
    glViewport(0, 0, f.width, f.height);
    for (const CameraView& v : f.views) drawView(f, v);
    glBindVertexArray(0);
    glUseProgram(0);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
  }
};

Result<std::unique_ptr<GlRenderer>> GlRenderer::create(RenderWorld& world) {
  auto impl = std::make_unique<Impl>(world);
  // On the first failure the error is returned and impl's destructor frees what was built so far.
  if (auto r = impl->lit.build(); !r) return Error{r.error()};
  if (auto r = impl->depthOnly.build(); !r) return Error{r.error()};
  if (auto r = impl->sky.build(); !r) return Error{r.error()};
  if (auto r = impl->particles.build(); !r) return Error{r.error()};
  // Core-profile GL refuses to draw without a vertex array bound, even when no attributes are
  // read.
  glGenVertexArrays(1, &impl->emptyVao);
  glGenVertexArrays(1, &impl->particleVao);
  glGenBuffers(1, &impl->particleVbo);
  glBindVertexArray(impl->particleVao);
  glBindBuffer(GL_ARRAY_BUFFER, impl->particleVbo);
  glEnableVertexAttribArray(0);
  // Matches the four floats, 16 bytes, that drawParticles() writes per particle. The vertex array
  // keeps this layout when the buffer is refilled.
  glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, 16, nullptr);
  glBindVertexArray(0);
#if !defined(__ANDROID__)
  glEnable(GL_PROGRAM_POINT_SIZE);  // always on in GLES
#endif
  // A 1 x 1 lit shadow map keeps the sampler valid on frames without shadows.
  impl->ensureShadowMap(1);
  glBindTexture(GL_TEXTURE_2D, impl->shadowTex);
  // All bits set means depth 1.0, the farthest, so the GL_LEQUAL comparison finds every point lit.
  GLuint one = 0xFFFFFFFFu;
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, 1, 1, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT,
               &one);
  return std::unique_ptr<GlRenderer>(new GlRenderer(std::move(impl)));
}

GlRenderer::GlRenderer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defined here because unique_ptr can delete Impl only where the type is complete.
GlRenderer::~GlRenderer() = default;

void GlRenderer::draw(const RenderFrame& frame) {
  impl_->draw(frame);
}

}  // namespace motorua
