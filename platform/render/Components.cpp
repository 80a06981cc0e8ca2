// The render components: content fields, registration with the World's RenderWorld, and the
// per-renderer material copies.

#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderWorld.h"
#include "platform/render/Skybox.h"

namespace motorua {

namespace {

/// An enum read and written in content by name; an unknown name leaves the value as it was.
template <class E, size_t N>
void namedEnum(Reflector& r, std::string_view field, E& v, const char* const (&names)[N]) {
  // The value goes out as its name and comes back in the same string, so one call serves both
  // directions: Soft is offered as "Soft", and if "None" comes back the loop picks index 0. The
  // enum's number indexes the table, so v must hold one of its named values on entry.
  std::string s = names[static_cast<size_t>(v)];
  r.value(field, s);
  for (size_t i = 0; i < N; ++i)
    if (s == names[i]) v = static_cast<E>(i);
}

// These tables are indexed by the enum's number, so their order must follow the enum's
// declaration. For CameraClear, SolidColor is 1 and so must stay second in kClears.
constexpr const char* kLightTypes[] = {"Directional", "Point", "Spot"};
constexpr const char* kShadows[] = {"None", "Soft"};
constexpr const char* kClears[] = {"Skybox", "SolidColor", "DepthOnly"};

RenderWorld& renderWorld(const Component& c) {
  return c.world().systemOrAdd<RenderWorld>();
}

}  // namespace

// Uses the same table as content does, so logged and stored names agree.
const char* toString(LightType t) {
  return kLightTypes[static_cast<size_t>(t)];
}
const char* toString(LightShadows s) {
  return kShadows[static_cast<size_t>(s)];
}

// ---- MeshRenderer ----

void MeshRenderer::reflect(Reflector& r) {
  r.field("mesh", meshName_);
  r.field("materials", materialNames_);
  r.field("castShadows", castShadows);
  r.field("bone", bone);
}

Mat4 MeshRenderer::modelMatrix() const {
  const Transform& t = transform();
  // A bone replaces the object's own parent: its world transform is combined with this object's
  // local one. With an unrotated, unscaled bone at height 1 and a local height of 0.5, the mesh
  // origin lands at 1.5, wherever the real parent stands.
  if (const Transform* b = bone.get())
    return Mat4::trs(b->position(), b->rotation(), b->lossyScale()) *
           Mat4::trs(t.localPosition(), t.localRotation(), t.localScale());
  return Mat4::trs(t.position(), t.rotation(), t.lossyScale());
}

void MeshRenderer::onCreate() {
  RenderWorld& rw = renderWorld(*this);
  // A mesh that is already set wins over the name. A failed lookup is logged, not thrown, and
  // leaves mesh_ null.
  if (!mesh_) {
    auto m = rw.mesh(meshName_);
    if (m)
      mesh_ = m.value();
    else
      log().error("MeshRenderer on '" + gameObject().path() + "': " + m.error());
  }
  // Names are looked up only when no materials have been assigned yet, so a list set beforehand
  // survives creation.
  if (materials_.empty())
    for (auto& name : materialNames_) {
      auto m = rw.material(name);
      if (m)
        materials_.push_back(m.value());
      else
        log().error("MeshRenderer on '" + gameObject().path() + "': " + m.error());
    }
  // Registration happens even after a failed lookup, so the RenderWorld can hold a renderer whose
  // mesh is null.
  rw.add(*this);
}

void MeshRenderer::onDestroy() {
  // Looks the system up without adding one, unlike renderWorld(): teardown must not bring a new
  // RenderWorld into being just to leave it.
  if (auto* rw = world().system<RenderWorld>()) rw->remove(*this);
}

void MeshRenderer::setSharedMaterials(std::vector<std::shared_ptr<Material>> m) {
  materials_ = std::move(m);
  // Marks the list as borrowed, so the next materials() call clones it before handing it out for
  // editing.
  own_ = false;
}

const std::vector<std::shared_ptr<Material>>& MeshRenderer::materials() {
  // Copy on first access: the non-null slots are cloned once and later calls return those same
  // copies. An edit through them therefore doesn't reach other renderers sharing the originals.
  // Even a caller that only reads triggers the cloning.
  if (!own_) {
    for (auto& m : materials_)
      if (m) m = m->clone();
    own_ = true;
  }
  return materials_;
}

Material& MeshRenderer::material(int index) {
  // Going through materials() rather than materials_ makes the returned reference point at this
  // renderer's own copy.
  auto& list = materials();
  auto& m = at(list, index);
  if (!m) throw MissingReference("material slot " + std::to_string(index) + " is empty");
  return *m;
}

void MeshRenderer::setMaterials(const std::vector<std::shared_ptr<Material>>& m) {
  materials_ = m;
  // The given materials count as already owned, so materials() won't clone them and later edits
  // land on the very objects passed in. setSharedMaterials is the one that protects its arguments.
  own_ = true;
}

// ---- Light ----

void Light::reflect(Reflector& r) {
  namedEnum(r, "lightType", type, kLightTypes);  // "type" names the component
  r.field("color", color);
  r.field("intensity", intensity);
  r.field("range", range);
  r.field("spotAngle", spotAngle);
  namedEnum(r, "shadows", shadows, kShadows);
}

void Light::onCreate() {
  renderWorld(*this).add(*this);
}

void Light::onDestroy() {
  if (auto* rw = world().system<RenderWorld>()) rw->remove(*this);
}

// ---- Camera ----

void Camera::reflect(Reflector& r) {
  r.field("fieldOfView", fieldOfView);
  r.field("nearClipPlane", nearClipPlane);
  r.field("farClipPlane", farClipPlane);
  r.field("depth", depth);
  namedEnum(r, "clearFlags", clearFlags, kClears);
  r.field("backgroundColor", backgroundColor);
}

void Camera::onCreate() {
  renderWorld(*this).add(*this);
}

void Camera::onDestroy() {
  if (auto* rw = world().system<RenderWorld>()) rw->remove(*this);
}

Camera* Camera::main(const World& world) {
  auto* rw = world.system<RenderWorld>();
  // Cameras register in onCreate, which adds the RenderWorld, so without one there is no camera to
  // find.
  if (!rw) return nullptr;
  // The registered cameras in creation order: no search of the scene.
  for (Camera* c : rw->cameras())
    if (c->isActiveAndEnabled() && !c->isDestroyed() && c->gameObject().compareTag("MainCamera"))
      return c;
  return nullptr;
}

Mat4 Camera::viewMatrix() const {
  return Mat4::view(transform().position(), transform().rotation());
}

Mat4 Camera::projectionMatrix(float aspect) const {
  // Keeps a usable depth range when content gives zero or crossed planes: near 0 and far 0 become
  // 0.01 and 0.02.
  float n = std::max(nearClipPlane, 0.01f);
  float f = std::max(farClipPlane, n + 0.01f);
  return Mat4::perspective(fieldOfView, aspect, n, f);
}

Vec3 Camera::worldToScreenPoint(Vec3 p, int w, int h) const {
  // A zero-height screen would divide by zero, so it falls back to a square aspect.
  float aspect = h > 0 ? static_cast<float>(w) / h : 1.0f;
  Mat4 vp = projectionMatrix(aspect) * viewMatrix();
  float cw;
  Vec3 clip = vp.transformPoint(p, cw);
  // Points in the camera's own plane have w 0 and skip the divide. Behind the camera w is
  // negative, which mirrors x and y, so callers must check z before using them. In front, an ndc x
  // of 0.5 on an 800-pixel width gives 600.
  Vec3 ndc = cw != 0 ? clip / cw : clip;
  // The clip w of a perspective projection is the distance along the view.
  return {(ndc.x * 0.5f + 0.5f) * w, (ndc.y * 0.5f + 0.5f) * h, cw};
}

// ---- Skybox ----

void Skybox::onCreate() {
  // With no material named, the world's current skybox is left alone.
  if (material_.empty()) return;
  RenderWorld& rw = renderWorld(*this);
  auto m = rw.material(material_);
  if (m)
    rw.setSkybox(m.value());
  else
    log().error("Skybox on '" + gameObject().path() + "': " + m.error());
}

// ---- ParticleSystem ----

void ParticleSystem::reflect(Reflector& r) {
  r.field("emissionRate", emissionRate_);
  r.field("lifetime", lifetime);
  r.field("speed", speed);
  r.field("size", size);
  r.field("spread", spread);
  r.field("gravity", gravity);
  r.field("maxParticles", maxParticles);
  r.field("color", color);
  r.field("playOnAwake", playOnAwake);
}

void ParticleSystem::onCreate() {
  if (playOnAwake) play();
  renderWorld(*this).add(*this);
}

void ParticleSystem::onDestroy() {
  if (auto* rw = world().system<RenderWorld>()) rw->remove(*this);
}

void ParticleSystem::onDisable() {
  // Re-enabling starts with no old particles in the air; pending_ and seed_ are kept.
  particles_.clear();
}

void ParticleSystem::simulate(float dt, int budget) {
  const Vec3 g{0, -9.81f * gravity, 0};
  // Velocity is updated before position, so gravity counts in the same step. New particles are
  // added further down and first move on the next call.
  for (auto& p : particles_) {
    p.age += dt;
    p.velocity += g * dt;
    p.position += p.velocity * dt;
  }
  // Expired particles go before emission so that their places under the budget can be refilled in
  // this same call.
  std::erase_if(particles_, [&](const Particle& p) { return p.age >= lifetime; });
  // The negated test also stops a NaN rate. Living particles have already been moved above, so a
  // stopped system still plays out, and clearing pending_ keeps a stale fraction from the next
  // start.
  if (!playing_ || !(emissionRate_ > 0)) {
    pending_ = 0;
    return;
  }
  // Carries the fraction between calls: a rate of 100 with a dt of 0.025 adds 2.5, so two
  // particles are due now and 0.5 waits.
  pending_ += emissionRate_ * dt;
  budget = std::min(budget, maxParticles);
  const Transform& t = transform();
  const Vec3 origin = t.position();
  const Quat rot = t.rotation();
  auto next = [this] {  // xorshift: deterministic, so headless runs repeat exactly
    // A zero state would stay zero for good, so seed_ must start nonzero.
    seed_ ^= seed_ << 13;
    seed_ ^= seed_ >> 17;
    seed_ ^= seed_ << 5;
    // The low 24 bits fit a float exactly, giving a value from 0 up to but not including 1.
    return static_cast<float>(seed_ & 0xFFFFFF) / static_cast<float>(0x1000000);
  };
  while (pending_ >= 1) {
    pending_ -= 1;
    // Continues rather than breaks so that pending_ is still drained at the limit; otherwise the
    // backlog would burst out once room appeared. The budget caps living particles, not new ones.
    if (static_cast<int>(particles_.size()) >= budget) continue;
    // The square root spreads directions over the cone instead of crowding its axis: with a spread
    // of 30 degrees, a draw of 0.25 tilts by 15.
    float tilt = spread * kDegToRad * std::sqrt(next());
    float around = 2 * kPi * next();
    Vec3 local{std::sin(tilt) * std::cos(around), std::sin(tilt) * std::sin(around),
               std::cos(tilt)};
    // Positions and velocities are in world space, so particles already emitted don't follow the
    // emitter when it moves.
    particles_.push_back({origin, rot * local * speed, 0});
  }
}

void registerRenderTypes(TypeRegistry& types) {
  types.add<MeshRenderer>("MeshRenderer");
  types.add<Light>("Light");
  types.add<Camera>("Camera");
  types.add<Skybox>("Skybox");
  types.add<ParticleSystem>("ParticleSystem");
}

}  // namespace motorua
