/*
 * Loads materials, textures, meshes and quality levels from content and, at the render stage,
 * turns the registered components into one RenderFrame. Parsed assets go into maps keyed by name,
 * so later requests share the same object. The render stage first advances the particles; then
 * prepare() fills frame_ at once for a backend, or a flag leaves that work to the next lastFrame()
 * call. The frame is one reused member holding raw pointers to components and the sky, so it is
 * usable only while those are alive.
 */
#include "platform/render/RenderWorld.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/core/Content.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"

namespace motorua {

namespace {

using nlohmann::json;

// Binary mode keeps the bytes exactly as stored, which the PNG textures read through here depend
// on. An empty file gives an empty string, not an error; the parsers then refuse it.
Result<std::string> readFile(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  if (!in) return Error{"cannot read " + p.string()};
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Leaves `c` untouched on failure. Alpha defaults to 1, so [1, 0.5, 0] reads as (1, 0.5, 0, 1);
// values are not clamped.
bool readColor(const json& j, Color& c) {
  if (!j.is_array() || j.size() < 3 || j.size() > 4) return false;
  for (auto& v : j)
    if (!v.is_number()) return false;
  c = {j[0].get<float>(), j[1].get<float>(), j[2].get<float>(),
       j.size() == 4 ? j[3].get<float>() : 1.0f};
  return true;
}

bool visible(const Component& c) {
  return c.isActiveAndEnabled() && !c.isDestroyed();
}

}  // namespace

// Entries are strict: an unknown key or a wrong type fails the whole material, so a misspelling
// shows up as an error. The texture is recorded by name only; RenderWorld::material() loads it
// afterwards.
Result<std::shared_ptr<Material>> parseMaterial(std::string_view text, std::string name) {
  // The `false` turns exceptions off: bad JSON comes back as a discarded value, tested on the next
  // line.
  auto j = json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return Error{name + ": not a JSON object"};
  auto m = std::make_shared<Material>(name);
  for (auto& [key, v] : j.items()) {
    if (key == "shader") {
      if (!v.is_string() || (v != "standard" && v != "unlit" && v != "sky"))
        return Error{name + ": \"shader\" is one of standard, unlit, sky"};
      m->setShader(v.get<std::string>());
    } else if (key == "color" || key == "emissionColor") {
      Color c;
      if (!readColor(v, c))
        return Error{name + ": \"" + key + "\" must be [r, g, b] or [r, g, b, a]"};
      key == "color" ? m->setColor(c) : m->setEmissionColor(c);
    } else if (key == "mainTexture") {
      if (!v.is_string()) return Error{name + ": \"mainTexture\" must be a texture name"};
      m->setMainTextureName(v.get<std::string>());
    } else if (key == "keywords") {
      if (!v.is_array()) return Error{name + ": \"keywords\" must be a list of names"};
      for (auto& k : v) {
        if (!k.is_string()) return Error{name + ": \"keywords\" must be a list of names"};
        m->enableKeyword(k.get<std::string>());
      }
    } else if (key == "floats") {
      if (!v.is_object()) return Error{name + ": \"floats\" must map names to numbers"};
      for (auto& [p, f] : v.items()) {
        if (!f.is_number()) return Error{name + ": float \"" + p + "\" must be a number"};
        m->setFloat(p, f.get<float>());
      }
    } else if (key == "colors") {
      if (!v.is_object()) return Error{name + ": \"colors\" must map names to colours"};
      for (auto& [p, cv] : v.items()) {
        Color c;
        if (!readColor(cv, c)) return Error{name + ": colour \"" + p + "\" must be [r, g, b(, a)]"};
        m->setColor(p, c);
      }
    } else {
      return Error{name + ": unknown material entry \"" + key + "\""};
    }
  }
  return m;
}

// Refusing an empty list matters beyond the file itself: quality() indexes the levels without a
// check, so there must be at least one.
Result<std::vector<QualityLevel>> parseQualityLevels(std::string_view text) {
  auto j = json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object() || !j.contains("levels") || !j["levels"].is_array() ||
      j["levels"].empty())
    return Error{"quality.json: expected {\"levels\": [...]} with at least one level"};
  std::vector<QualityLevel> out;
  for (auto& l : j["levels"]) {
    if (!l.is_object()) return Error{"quality.json: a level must be an object"};
    // Starts from the struct's defaults, so entries a level leaves out keep them: a level with
    // just a name has shadows, a 2048 map and 2000 particles.
    QualityLevel q;
    for (auto& [key, v] : l.items()) {
      // In the branches below, the `&&` chain assigns only once the type and range checks have
      // passed, and the comma makes the assignment count as true whatever value was stored, such
      // as `false` for shadows.
      bool ok = true;
      if (key == "name")
        ok = v.is_string() && (q.name = v.get<std::string>(), true);
      else if (key == "shadows")
        ok = v.is_boolean() && (q.shadows = v.get<bool>(), true);
      else if (key == "shadowMapSize")
        ok = v.is_number_integer() && v.get<int>() >= 256 && v.get<int>() <= 8192 &&
             (q.shadowMapSize = v.get<int>(), true);
      else if (key == "maxParticles")
        ok = v.is_number_integer() && v.get<int>() >= 0 && (q.maxParticles = v.get<int>(), true);
      else
        return Error{"quality.json: unknown entry \"" + key + "\""};
      if (!ok) return Error{"quality.json: bad value for \"" + key + "\""};
    }
    out.push_back(q);
  }
  return out;
}

RenderWorld::RenderWorld(World& world) : world_(world) {
  loadQuality();
}

// The built-in levels go in first, so levels_ is filled on every way out: a missing file keeps
// them silently, an unreadable or invalid one keeps them and logs why.
void RenderWorld::loadQuality() {
  levels_ = {{"Alta", true, 2048, 2000}, {"Média", true, 1024, 1000}, {"Baixa", false, 512, 300}};
  auto path = std::filesystem::path(world_.content().root()) / "quality.json";
  if (!std::filesystem::exists(path)) return;
  auto text = readFile(path);
  auto parsed = text ? parseQualityLevels(text.value())
                     : Result<std::vector<QualityLevel>>(Error{text.error()});
  if (!parsed) {
    world_.log().error(parsed.error());
    return;
  }
  levels_ = std::move(parsed.value());
}

// With three levels, 7 becomes 2 and -1 becomes 0. This keeps quality_ a valid index for
// quality().
void RenderWorld::setQualityLevel(int level) {
  quality_ = std::clamp(level, 0, static_cast<int>(levels_.size()) - 1);
}

Result<std::shared_ptr<Material>> RenderWorld::material(std::string_view name) {
  std::string key(name);
  if (auto it = materials_.find(key); it != materials_.end()) return it->second;
  // The name is checked before it becomes part of a file path.
  if (const char* why = contentNameProblem(key)) return Error{"material \"" + key + "\": " + why};
  auto text =
      readFile(std::filesystem::path(world_.content().root()) / "materials" / (key + ".json"));
  if (!text) return Error{"material \"" + key + "\": " + text.error()};
  auto m = parseMaterial(text.value(), key);
  if (!m) return m;
  // The texture is resolved before the material is cached, so a material whose texture fails is
  // never stored, and the next request tries the files again.
  if (const std::string& tex = m.value()->mainTextureName(); !tex.empty()) {
    auto t = texture(tex);
    if (!t) return Error{"material \"" + key + "\": " + t.error()};
    m.value()->setMainTexture(t.value());
  }
  materials_[key] = m.value();
  return m;
}

Result<std::shared_ptr<const Texture>> RenderWorld::texture(std::string_view name) {
  std::string key(name);
  if (auto it = textures_.find(key); it != textures_.end()) return it->second;
  if (const char* why = contentNameProblem(key)) return Error{"texture \"" + key + "\": " + why};
  auto text =
      readFile(std::filesystem::path(world_.content().root()) / "textures" / (key + ".png"));
  if (!text) return Error{"texture \"" + key + "\": " + text.error()};
  const std::string& bytes = text.value();
  auto t = decodeTexture({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, key);
  if (t) textures_[key] = t.value();
  return t;
}

Result<std::shared_ptr<const Mesh>> RenderWorld::mesh(std::string_view name) {
  // Primitive names win over content: a file in meshes/ with such a name is not read. The result
  // is used unchecked, so isPrimitiveName() must accept only names makePrimitive() can build.
  if (isPrimitiveName(name)) {
    std::string key(name);
    if (auto it = meshes_.find(key); it != meshes_.end()) return it->second;
    auto m = makePrimitive(name);
    meshes_[key] = m.value();
    return m;
  }
  std::string key(name);
  if (auto it = meshes_.find(key); it != meshes_.end()) return it->second;
  if (const char* why = contentNameProblem(key)) return Error{"mesh \"" + key + "\": " + why};
  auto text = readFile(std::filesystem::path(world_.content().root()) / "meshes" / (key + ".json"));
  if (!text) return Error{"mesh \"" + key + "\": " + text.error()};
  auto m = parseMesh(text.value(), key);
  if (m) meshes_[key] = m.value();
  return m;
}

void RenderWorld::onStage(Stage s) {
  if (s != Stage::Render) return;
  const float dt = static_cast<float>(world_.deltaTime());
  // Runs with or without a backend, so particle state advances the same way in headless runs.
  for (auto* p : emitters_)
    if (visible(*p)) p->simulate(dt, quality().maxParticles);
  framePending_ = !backend_;
  if (!backend_) return;
  prepare();
  backend_->draw(frame_);
}

// The flag is cleared before preparing, so repeated calls within one stage return the same frame
// without rebuilding it. Before the first render stage this is the default, empty frame.
const RenderFrame& RenderWorld::lastFrame() {
  if (framePending_) {
    framePending_ = false;
    prepare();
  }
  return frame_;
}

void RenderWorld::prepare() {
  RenderFrame& f = frame_;
  f.width = width_;
  f.height = height_;
  f.views.clear();
  f.items.clear();
  f.pointLights.clear();
  f.emitters.clear();
  f.sky = skybox_.get();
  f.ambient = ambient_;

  // frame_ persists between stages, so last frame's sun must be dropped before searching. The
  // first visible directional light in registration order wins.
  f.sun = nullptr;
  for (auto* l : lights_)
    if (l->type == LightType::Directional && visible(*l)) {
      f.sun = l;
      break;
    }
  if (f.sun) {
    f.sunDirection = f.sun->transform().forward();
    f.sunColor = f.sun->color * f.sun->intensity;
    // Both the light and the quality level must allow shadows. Without a sun, sunDirection keeps
    // its old value and the black colour below marks the missing light.
    f.shadows = f.sun->shadows != LightShadows::None && quality().shadows;
  } else {
    f.sunColor = {0, 0, 0, 1};
    f.shadows = false;
  }

  order_.clear();
  for (auto* c : cameras_)
    if (visible(*c)) order_.push_back(c);
  // Stable: cameras of equal depth keep their creation order.
  std::stable_sort(order_.begin(), order_.end(),
                   [](const Camera* a, const Camera* b) { return a->depth < b->depth; });

  // A height of 0, as a minimised window may report, would divide by zero; the aspect falls back
  // to 1.
  const float aspect = height_ > 0 ? static_cast<float>(width_) / height_ : 1.0f;
  for (auto* c : order_) {
    // Items of all views share one list, and a view owns a contiguous range of it. If the first
    // camera keeps 5 items and the second 3, their ranges start at 0 and 5. The count is filled in
    // after the loop.
    CameraView v{
        c, c->viewMatrix(), c->projectionMatrix(aspect), c->transform().position(), f.items.size(),
        0};
    for (auto* r : renderers_) {
      if (!visible(*r) || !r->mesh() || r->materialCount() == 0) continue;
      Mat4 model = r->modelMatrix();
      Vec3 s = r->bone ? motorua::scale(r->transform().localScale(), r->bone->lossyScale())
                       : r->transform().lossyScale();
      // The largest axis scale makes the sphere cover a mesh stretched unevenly, and the absolute
      // value handles mirrored axes: scale (1, -3, 2) gives 3, so a radius of 0.5 grows to 1.5.
      // With a far clip of 100, that mesh is kept at distance 101 (99.5) and skipped at 102
      // (100.5).
      float grow = std::max({std::abs(s.x), std::abs(s.y), std::abs(s.z)});
      Vec3 centre = model.transformPoint(r->mesh()->boundsCenter);
      // Draw distance: whatever lies wholly beyond the far clip is left out.
      if (distance(centre, v.position) - r->mesh()->boundsRadius * grow > c->farClipPlane) continue;
      f.items.push_back({r, model});
    }
    v.itemCount = f.items.size() - v.firstItem;
    f.views.push_back(v);
  }

  // The few point and spot lights nearest the camera drawn last (the one on top).
  Vec3 eye = f.views.empty() ? Vec3{} : f.views.back().position;
  // Point lights keep a cosine of -1, which no direction falls below, so they need no separate
  // case. spotAngle is the full cone in degrees: 60 gives cos 30°, about 0.866.
  for (auto* l : lights_) {
    if (l->type == LightType::Directional || !visible(*l)) continue;
    PointLightView p{l->transform().position(), l->color * l->intensity, l->range,
                     l->transform().forward(), -1};
    if (l->type == LightType::Spot) p.cosHalfAngle = std::cos(l->spotAngle * 0.5f * kDegToRad);
    f.pointLights.push_back(p);
  }
  if (f.pointLights.size() > RenderFrame::kMaxPointLights) {
    // Only the nearest kMaxPointLights need ordering, since the rest are cut off below. Squared
    // distances rank the same as real ones and spare the square roots. With fewer lights,
    // registration order stays.
    std::partial_sort(f.pointLights.begin(), f.pointLights.begin() + RenderFrame::kMaxPointLights,
                      f.pointLights.end(), [&](const PointLightView& a, const PointLightView& b) {
                        return (a.position - eye).sqrLength() < (b.position - eye).sqrLength();
                      });
    f.pointLights.resize(RenderFrame::kMaxPointLights);
  }

  // A stopped emitter is still listed while it has live particles.
  for (auto* p : emitters_)
    if (visible(*p) && p->particleCount() > 0) f.emitters.push_back(p);
}

}  // namespace motorua
