#pragma once
// The World's rendering state: its cameras, renderers, lights and emitters, the scene's sky,
// the quality levels, the material and mesh assets loaded from content, and at the render
// stage the frame to draw. The window hands it to a drawing backend at that stage; headless
// runs, which draw nothing, prepare the same frame only when something asks for it.

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/core/Result.h"
#include "platform/core/World.h"
#include "platform/math/Color.h"
#include "platform/render/Mat4.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"

namespace motorua {

class Camera;
class Light;
class MeshRenderer;
class ParticleSystem;

/// What a quality level sets (content/quality.json).
struct QualityLevel {
  std::string name;
  bool shadows = true;       // whether lights may cast shadows at all
  int shadowMapSize = 2048;  // texels per side of the sun's shadow map
  int maxParticles = 2000;   // across all emitters
};

struct DrawItem {
  const MeshRenderer* renderer;
  Mat4 model;
};

struct CameraView {
  const Camera* camera;
  Mat4 view;
  Mat4 projection;
  Vec3 position;
  size_t firstItem, itemCount;  // range in RenderFrame::items
};

struct PointLightView {
  Vec3 position;
  Color color;  // times intensity
  float range;
  Vec3 direction;           // spot lights: where the cone points
  float cosHalfAngle = -1;  // spot lights: cosine of half the cone; -1 lights all round
};

struct RenderFrame {
  int width = 1280, height = 720;
  std::vector<CameraView> views;  // in draw order
  std::vector<DrawItem> items;
  const Light* sun = nullptr;   // the first active directional light
  Vec3 sunDirection{0, -1, 0};  // the way its light travels
  Color sunColor{0, 0, 0, 1};   // times intensity
  bool shadows = false;         // the sun casts shadows this frame
  static constexpr int kMaxPointLights = 4;
  std::vector<PointLightView> pointLights;  // point and spot lights nearest the camera
  const Material* sky = nullptr;
  Color ambient{0.25f, 0.27f, 0.32f, 1};
  std::vector<const ParticleSystem*> emitters;
};

/// Draws prepared frames; the window installs one, headless runs have none.
class RenderBackend {
 public:
  virtual ~RenderBackend() = default;
  virtual void draw(const RenderFrame& frame) = 0;
};

class RenderWorld : public WorldSystem {
 public:
  explicit RenderWorld(World& world);
  void onStage(Stage s) override;

  // Scene-wide settings.
  const std::shared_ptr<Material>& skybox() const { return skybox_; }
  void setSkybox(std::shared_ptr<Material> m) { skybox_ = std::move(m); }
  Color ambientLight() const { return ambient_; }
  void setAmbientLight(Color c) { ambient_ = c; }
  int screenWidth() const { return width_; }
  int screenHeight() const { return height_; }
  void setScreenSize(int w, int h) { width_ = w, height_ = h; }

  // Quality levels: 0 high, 1 medium, 2 low unless content says otherwise.
  int qualityLevel() const { return quality_; }
  /// Out-of-range levels are clamped.
  void setQualityLevel(int level);
  const QualityLevel& quality() const { return levels_[static_cast<size_t>(quality_)]; }
  const std::vector<QualityLevel>& qualityLevels() const { return levels_; }

  // Assets, loaded once per World and shared: content/materials/<name>.json and
  // content/meshes/<name>.json. A sky material's "_Blend" so survives scene loads.
  Result<std::shared_ptr<Material>> material(std::string_view name);
  Result<std::shared_ptr<const Mesh>> mesh(std::string_view name);
  /// content/textures/<name>.png, decoded once.
  Result<std::shared_ptr<const Texture>> texture(std::string_view name);

  void setBackend(RenderBackend* b) { backend_ = b; }
  /// The frame of the last render stage: prepared there for a backend; without one, on the
  /// first request after that stage, from the scene as it is then.
  const RenderFrame& lastFrame();

  // Registration by the components themselves.
  void add(Camera& c) { cameras_.push_back(&c); }
  void add(MeshRenderer& r) { renderers_.push_back(&r); }
  void add(Light& l) { lights_.push_back(&l); }
  void add(ParticleSystem& p) { emitters_.push_back(&p); }
  void remove(Camera& c) { std::erase(cameras_, &c); }
  void remove(MeshRenderer& r) { std::erase(renderers_, &r); }
  void remove(Light& l) { std::erase(lights_, &l); }
  void remove(ParticleSystem& p) { std::erase(emitters_, &p); }
  const std::vector<Camera*>& cameras() const { return cameras_; }

 private:
  void loadQuality();
  void prepare();
  bool framePending_ = false;  // a render stage passed with no backend to prepare it for

  World& world_;
  std::shared_ptr<Material> skybox_;
  Color ambient_{0.25f, 0.27f, 0.32f, 1};
  int width_ = 1280, height_ = 720;
  std::vector<QualityLevel> levels_;
  int quality_ = 0;
  std::unordered_map<std::string, std::shared_ptr<Material>> materials_;
  std::unordered_map<std::string, std::shared_ptr<const Mesh>> meshes_;
  std::unordered_map<std::string, std::shared_ptr<const Texture>> textures_;
  std::vector<Camera*> cameras_;
  std::vector<MeshRenderer*> renderers_;
  std::vector<Light*> lights_;
  std::vector<ParticleSystem*> emitters_;
  std::vector<Camera*> order_;
  RenderBackend* backend_ = nullptr;
  RenderFrame frame_;
};

/// Parses a material file's JSON text (the loader and tests use it).
Result<std::shared_ptr<Material>> parseMaterial(std::string_view json, std::string name);
Result<std::vector<QualityLevel>> parseQualityLevels(std::string_view json);

void registerRenderTypes(TypeRegistry& types);

}  // namespace motorua
