/*
 * Checks the data that rendering works from: materials, cameras, lights, the sky, draw lists and
 * particles. A fixture writes a small content folder and builds a World on it; tests place objects
 * through the fixture's helpers, step the world and read the RenderWorld's last frame. That frame
 * is filled by stepping, so after a change they step again before reading it. The emitter tests
 * extend the same fixture but read live particles from the component itself. Creation order
 * matters in several tests, since it settles ties between cameras and the order of drawn items.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/core/Content.h"
#include "platform/core/tests/TestWorld.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderWorld.h"
#include "platform/render/Skybox.h"

namespace motorua {
namespace {

using test::ContentDir;

// Members are destroyed in reverse order, so the world goes before the content folder it was built
// on.
struct RenderFixture : ::testing::Test {
  ContentDir dir;
  std::unique_ptr<World> w;
  void SetUp() override {
    std::filesystem::create_directories(dir.root / "materials");
    dir.write("build.json", R"({"scenes": ["Sky"]})");
    // The emission colour is far above 1 and the file turns no keyword on; the emission test
    // relies on both.
    dir.write("materials/Lamp.json",
              R"({"color": [0.2, 0.2, 0.2], "emissionColor": [255, 150, 0, 1]})");
    dir.write("materials/Sky.json", R"({"shader": "sky", "floats": {"_Blend": 0},
      "colors": {"_DayTop": [0.2, 0.4, 0.9]}})");
    dir.write("scenes/Sky.json", R"({"objects": [
      {"name": "Sky", "components": [{"type": "Skybox", "material": "Sky"}]},
      {"name": "Cam", "tag": "MainCamera", "components": [{"type": "Camera"}]}]})");
    w = std::make_unique<World>(test::optionsFor(dir));
    // Has to come before content is instantiated, because scenes and inline text name component
    // types as strings.
    registerRenderTypes(w->types());
  }
  RenderWorld& rw() { return w->systemOrAdd<RenderWorld>(); }
  // Builds the object from inline JSON, the way content does, then moves it. Names are pasted in
  // without escaping, so they must hold no quotes or backslashes.
  MeshRenderer& renderer(const char* name, Vec3 at, std::vector<std::string> materials = {"Lamp"}) {
    std::string mats;
    // Joins the names as JSON strings: Lamp and Sky become "Lamp", "Sky", with the comma only from
    // the second on.
    for (auto& m : materials) mats += (mats.empty() ? "\"" : ", \"") + m + "\"";
    auto made = w->content().instantiateText(std::string(R"({"name": ")") + name +
                                                 R"(", "components": [{"type": "MeshRenderer",
          "mesh": "box", "materials": [)" + mats +
                                                 "]}]}",
                                             "inline", nullptr);
    // A gtest ASSERT returns void and cannot be used in a function that returns a reference, so a
    // failure throws and fails the test that way.
    if (!made) throw std::runtime_error(made.error()[0].describe());
    made->at(0)->transform().setPosition(at);
    return *made->at(0)->getComponent<MeshRenderer>();
  }
  // The default tag keeps a camera from competing to be the main one.
  Camera& camera(const char* name, float depth, const char* tag = "Untagged") {
    auto& go = w->createObject(name);
    go.setTag(tag);
    auto& c = go.addComponent<Camera>();
    c.depth = depth;
    return c;
  }
  // A view owns no items: it names a run of the frame's shared list by first index and count. at()
  // throws if the frame has no such view.
  std::vector<const MeshRenderer*> drawnBy(size_t view) {
    std::vector<const MeshRenderer*> out;
    const auto& f = rw().lastFrame();
    const auto& v = f.views.at(view);
    for (size_t i = v.firstItem; i < v.firstItem + v.itemCount; ++i)
      out.push_back(f.items[i].renderer);
    return out;
  }
};

TEST_F(RenderFixture, EachRendererGetsItsOwnMaterialCopiesOnFirstAccess) {
  // The {} is the position, not the materials, so the renderer sits at the origin with the default
  // single Lamp.
  auto& a = renderer("A", {});
  auto& b = renderer("B", {});
  ASSERT_EQ(a.materialCount(), 1);
  EXPECT_EQ(a.sharedMaterials()[0], b.sharedMaterials()[0]) << "one asset until a write";
  auto shared = a.sharedMaterials()[0];

  a.material(0).setColor({1, 0, 0, 1});
  a.material(0).enableKeyword("_EMISSION");
  EXPECT_NE(a.sharedMaterials()[0], shared);
  EXPECT_EQ(a.materials()[0].get(), &a.material(0)) << "later accesses return the same copy";
  // This copy of B's is made after A's was changed, so the old colour shows that A's write did not
  // reach the asset.
  EXPECT_EQ(b.material(0).color(), (Color{0.2f, 0.2f, 0.2f, 1}));
  EXPECT_FALSE(b.material(0).isKeywordEnabled("_EMISSION"));
  EXPECT_EQ(shared->color(), (Color{0.2f, 0.2f, 0.2f, 1}));

  // Replacing the whole list takes the given instances as they are.
  auto mine = shared->clone();
  // The same instance fills both slots, and the pointer check below shows that it was not cloned.
  // Valid indices are then 0 and 1, so 2 and -1 lie just outside.
  a.setMaterials({mine, mine});
  EXPECT_EQ(a.materials()[0], mine);
  EXPECT_EQ(a.materialCount(), 2);
  EXPECT_THROW(a.material(2), MissingReference);
  EXPECT_THROW(a.material(-1), MissingReference);
}

TEST_F(RenderFixture, MaterialAndMeshNamesThatLeaveTheirFolderAreRefused) {
  // A plain name loads, so the refusals below come from the names and not from a broken folder.
  ASSERT_TRUE(rw().material("Lamp").ok());
  // The NUL case gives its length, 4 + 1 + 5 = 10, because a string built from the bare literal
  // would end at the NUL and become the valid name "Lamp".
  const std::pair<std::string, const char*> cases[] = {
      {"../materials/Lamp", "a path that leaves its folder"},
      {(dir.root / "materials/Lamp").string(), "an absolute path"},
      {std::string("Lamp\0.json", 10), "a NUL byte in the name"},
  };
  for (auto& [name, reason] : cases) {
    auto m = rw().material(name);
    ASSERT_FALSE(m.ok()) << name;
    EXPECT_NE(m.error().find(reason), std::string::npos) << m.error();
    auto mesh = rw().mesh(name);
    ASSERT_FALSE(mesh.ok()) << name;
    EXPECT_NE(mesh.error().find(reason), std::string::npos) << mesh.error();
  }
}

TEST_F(RenderFixture, AMaterialsTextureLoadsOnceAndAMissingOneRefusesTheMaterial) {
  std::filesystem::create_directories(dir.root / "textures");
  // Brings in a real image under another name, so that decoding runs on an actual PNG.
  std::filesystem::copy_file(
      std::filesystem::path(MOTORUA_CONTENT_DIR) / "textures/garage/Xadrez.png",
      dir.root / "textures/Quadros.png");
  dir.write("materials/Pintado.json", R"({"color": [1, 0.5, 0.5], "mainTexture": "Quadros"})");
  dir.write("materials/SemFoto.json", R"({"mainTexture": "NaoExiste"})");
  auto m = rw().material("Pintado");
  ASSERT_TRUE(m.ok()) << m.error();
  ASSERT_NE(m.value()->mainTexture(), nullptr);
  EXPECT_EQ(m.value()->mainTexture()->width, 64);
  // Equal pointers, not just equal pixels: the material and a direct request share one texture
  // object.
  EXPECT_EQ(m.value()->mainTexture(), rw().texture("Quadros").value()) << "decoded once";
  EXPECT_EQ(m.value()->clone()->mainTexture(), m.value()->mainTexture()) << "copies share it";
  auto missing = rw().material("SemFoto");
  ASSERT_FALSE(missing.ok());
  EXPECT_NE(missing.error().find("NaoExiste"), std::string::npos) << missing.error();
  EXPECT_FALSE(rw().texture("../materials/Pintado").ok());
}

TEST_F(RenderFixture, EmissionLightsOnlyWhileItsKeywordIsOnAndKeepsHdrValues) {
  auto m = rw().material("Lamp");
  ASSERT_TRUE(m.ok());
  Material& lamp = *m.value();
  // The file's emissionColor key is read back under the property name _EmissionColor.
  EXPECT_EQ(lamp.getColor("_EmissionColor"), (Color{255, 150, 0, 1}));
  // While the keyword is off the result is zero in alpha too, although the stored colour is
  // untouched.
  EXPECT_EQ(lamp.litEmission(), (Color{0, 0, 0, 0}));
  lamp.enableKeyword("_EMISSION");
  EXPECT_EQ(lamp.litEmission(), (Color{255, 150, 0, 1}));
  lamp.setColor("_EmissionColor", {1, 0, 0, 1});
  EXPECT_EQ(lamp.litEmission(), (Color{1, 0, 0, 1}));
  lamp.disableKeyword("_EMISSION");
  EXPECT_EQ(lamp.litEmission(), (Color{0, 0, 0, 0}));
  EXPECT_FALSE(rw().material("Missing").ok());
}

TEST_F(RenderFixture, BadMaterialFilesAreRefused) {
  // In turn: an unknown shader, a colour of two numbers, a float given as text, keywords that are
  // not a list, an unknown key, and a root that is not an object.
  for (const char* bad :
       {R"({"shader": "toon"})", R"({"color": [1, 0]})", R"({"floats": {"_Blend": "x"}})",
        R"({"keywords": "_EMISSION"})", R"({"tint": [1, 1, 1]})", "[]"})
    EXPECT_FALSE(parseMaterial(bad, "m").ok()) << bad;
}

TEST_F(RenderFixture, MainCameraIsTheFirstEnabledTaggedCameraOnAnActiveObject) {
  EXPECT_EQ(Camera::main(*w), nullptr);
  auto& off = camera("Off", 0, "MainCamera");
  off.setEnabled(false);
  auto& hidden = camera("Hidden", 0, "MainCamera");
  hidden.gameObject().setActive(false);
  camera("Other", 0);
  // Each of the three cameras fails one condition: disabled, on an inactive object, or untagged.
  EXPECT_EQ(Camera::main(*w), nullptr);
  auto& main = camera("Main", 0, "MainCamera");
  EXPECT_EQ(Camera::main(*w), &main);
  hidden.gameObject().setActive(true);
  EXPECT_EQ(Camera::main(*w), &hidden) << "the first made wins between tagged cameras";
  // No frame runs between the destruction and the query, so the camera must stop counting at once.
  w->destroy(hidden.gameObject());
  EXPECT_EQ(Camera::main(*w), &main) << "a destroyed camera is never the main one";
}

TEST_F(RenderFixture, ActiveCamerasDrawInDepthOrderAndEqualDepthsKeepCreationOrder) {
  auto& chase = camera("Chase", 0, "MainCamera");
  auto& ragdoll = camera("Ragdoll", -1);
  auto& overlay = camera("Overlay", 0);
  auto& off = camera("Off", 5);
  off.setEnabled(false);
  w->frame();
  const auto& views = rw().lastFrame().views;
  // Four cameras give three views, as the disabled one gets none. Depth -1 comes first; Chase and
  // Overlay tie at 0 and stay in the order they were made.
  ASSERT_EQ(views.size(), 3u);
  EXPECT_EQ(views[0].camera, &ragdoll);
  EXPECT_EQ(views[1].camera, &chase);
  EXPECT_EQ(views[2].camera, &overlay);
  chase.gameObject().setActive(false);
  w->frame();
  EXPECT_EQ(rw().lastFrame().views.size(), 2u);
}

TEST_F(RenderFixture, ScreenPointsFollowGameAxes) {
  auto& cam = camera("Cam", 0);
  cam.transform().setPosition({0, 1, 0});
  struct Case {
    Vec3 world;
    int side;    // -1 left half, 0 centre, 1 right half
    int height;  // -1 lower half, 0 centre, 1 upper half
  };
  // The camera stands at height 1 and looks along +z, so (0, 1, 10) lands on the centre of an 800
  // by 600 screen, (400, 300). Screen y grows upwards and z is the distance along the view.
  for (Case c : {Case{{0, 1, 10}, 0, 0}, Case{{3, 1, 10}, 1, 0}, Case{{-3, 1, 10}, -1, 0},
                 Case{{0, 4, 10}, 0, 1}, Case{{0, -2, 10}, 0, -1}}) {
    Vec3 s = cam.worldToScreenPoint(c.world, 800, 600);
    EXPECT_NEAR(s.z, 10, 1e-3);
    // Anything within half a pixel of the centre counts as centred, which absorbs rounding.
    auto sign = [](float v) { return std::abs(v) < 0.5f ? 0 : (v > 0 ? 1 : -1); };
    EXPECT_EQ(sign(s.x - 400), c.side) << c.world.x;
    EXPECT_EQ(sign(s.y - 300), c.height) << c.world.y;
  }
  EXPECT_LT(cam.worldToScreenPoint({0, 1, -5}, 800, 600).z, 0) << "behind the camera";
  // Turned 90 degrees to the right, the camera looks down +x.
  cam.transform().setEulerAngles({0, 90, 0});
  // Facing +x from (0, 1, 0), the point's x of 10 becomes the depth and its z of 2 a shift to the
  // left.
  Vec3 s = cam.worldToScreenPoint({10, 1, 2}, 800, 600);
  EXPECT_NEAR(s.z, 10, 1e-3);
  EXPECT_LT(s.x, 400) << "+z is on the left when facing +x";
}

TEST_F(RenderFixture, OnlyActiveEnabledRenderersWithinTheFarClipAreDrawn) {
  auto& cam = camera("Cam", 0);
  cam.farClipPlane = 100;
  auto& near = renderer("Near", {0, 0, 20});
  auto& far = renderer("Far", {0, 0, 150});
  auto& edge = renderer("Edge", {0, 0, 110});
  edge.transform().setLocalScale({30, 30, 30});  // reaches back inside the clip
  // This one and Hidden stand well inside the clip, so only their switched-off state can keep them
  // out.
  auto& off = renderer("Off", {0, 0, 10});
  off.setEnabled(false);
  auto& hidden = renderer("Hidden", {0, 0, 10});
  hidden.gameObject().setActive(false);
  w->frame();
  EXPECT_EQ(drawnBy(0), (std::vector<const MeshRenderer*>{&near, &edge}));
  // At 200 the object at 150 comes into range, so the change shows in the list together with the
  // destroyed one leaving.
  cam.farClipPlane = 200;
  w->destroy(near.gameObject());
  w->frame();
  w->frame();
  EXPECT_EQ(drawnBy(0), (std::vector<const MeshRenderer*>{&far, &edge}));
}

// A body hung under one hidable object while its meshes follow the bones of a skeleton
// elsewhere: each mesh is drawn at its own local pose on its bone.
TEST_F(RenderFixture, AMeshOnABoneIsDrawnAtItsLocalPoseOnTheBoneWhereverItsObjectIs) {
  camera("Cam", 0);
  GameObject& bone = w->createObject("Bone");
  bone.transform().setPosition({1, 2, 3});
  bone.transform().setRotation(Quat::euler(0, 90, 0));
  auto& onBone = renderer("OnBone", {50, 50, 50});
  // Replaces the position just given, so (50, 50, 50) must not show up in the drawn matrix.
  onBone.transform().setLocalPosition({0, 0, 1});
  onBone.bone = &bone.transform();
  renderer("Plain", {4, 5, 6});
  w->frame();
  const auto& items = rw().lastFrame().items;
  ASSERT_EQ(items.size(), 2u);
  // One metre along the bone's forward, which the yaw turns to +x.
  Vec3 drawn = items[0].model.transformPoint({0, 0, 0});
  EXPECT_NEAR(drawn.x, 2, 1e-5f);
  EXPECT_NEAR(drawn.y, 2, 1e-5f);
  EXPECT_NEAR(drawn.z, 3, 1e-5f);
  // Subtracting the drawn origin leaves only the rotation.
  Vec3 unit = items[0].model.transformPoint({0, 0, 1}) - drawn;
  EXPECT_NEAR(unit.x, 1, 1e-5f) << "the bone's rotation turns the mesh";
  Vec3 own = items[1].model.transformPoint({0, 0, 0});
  EXPECT_NEAR(own.x, 4, 1e-5f) << "without a bone a mesh is drawn where its object is";
  EXPECT_NEAR(own.z, 6, 1e-5f);
}

TEST_F(RenderFixture, TheSunShadowsOnlyWhenItsModeAndTheQualityLevelAllowIt) {
  auto& go = w->createObject("Sun");
  go.transform().setEulerAngles({90, 0, 0});
  auto& sun = go.addComponent<Light>();
  sun.color = {1, 0.5f, 0.5f, 1};
  sun.intensity = 2;
  // A point light must not be taken for the sun, and is counted among the point lights below.
  auto& lamp = w->createObject("Lamp").addComponent<Light>();
  lamp.type = LightType::Point;
  struct Case {
    LightShadows mode;
    int quality;
    bool shadows;
  };
  // Soft shadows show at level 0 and not at level 2; 9 is beyond the last level and behaves as 2.
  // The last case leaves that level set for the check after the loop.
  for (Case c : {Case{LightShadows::Soft, 0, true}, Case{LightShadows::None, 0, false},
                 Case{LightShadows::Soft, 2, false}, Case{LightShadows::Soft, 9, false}}) {
    sun.shadows = c.mode;
    rw().setQualityLevel(c.quality);
    w->frame();
    EXPECT_EQ(rw().lastFrame().shadows, c.shadows) << c.quality;
  }
  EXPECT_EQ(rw().qualityLevel(), 2) << "levels are clamped";
  const auto& f = rw().lastFrame();
  EXPECT_EQ(f.sun, &sun);
  // Intensity 2 multiplies all four channels of (1, 0.5, 0.5, 1), alpha included.
  EXPECT_EQ(f.sunColor, (Color{2, 1, 1, 2}));
  EXPECT_NEAR(f.sunDirection.y, -1, 1e-5) << "pitched 90 degrees down";
  EXPECT_EQ(f.pointLights.size(), 1u);
  go.setActive(false);
  w->frame();
  EXPECT_EQ(rw().lastFrame().sun, nullptr);
  EXPECT_FALSE(rw().lastFrame().shadows);
}

TEST_F(RenderFixture, OnlyTheNearestPointAndSpotLightsAreKept) {
  auto& cam = camera("Cam", 0);
  cam.transform().setPosition({0, 0, 0});
  for (int i = 0; i < 7; ++i) {
    auto& go = w->createObject("Lamp" + std::to_string(i));
    // Distances run 70, 60, and so on down to 10, so the four kept are those at 40, 30, 20 and 10.
    // Keeping the first ones made would fail.
    go.transform().setPosition({0, 0, 10.0f * (7 - i)});  // the last made is the nearest
    go.transform().setEulerAngles({90, 0, 0});
    auto& l = go.addComponent<Light>();
    l.type = i == 6 ? LightType::Spot : LightType::Point;
    l.spotAngle = 60;
  }
  w->frame();
  const auto& lights = rw().lastFrame().pointLights;
  ASSERT_EQ(lights.size(), size_t{RenderFrame::kMaxPointLights});
  for (auto& l : lights) EXPECT_LE(l.position.z, 40) << "a far light was kept";
  // A cosine of -1 marks a point light, since a half angle of 180 degrees covers every direction;
  // anything greater is a spot.
  auto spot = std::find_if(lights.begin(), lights.end(),
                           [](const PointLightView& l) { return l.cosHalfAngle > -1; });
  ASSERT_NE(spot, lights.end());
  // spotAngle is the full cone, so 60 degrees is compared as its half, 30.
  EXPECT_NEAR(spot->cosHalfAngle, std::cos(30 * kDegToRad), 1e-5);
  EXPECT_NEAR(spot->direction.y, -1, 1e-5);
  EXPECT_EQ(std::count_if(lights.begin(), lights.end(),
                          [](const PointLightView& l) { return l.cosHalfAngle == -1; }),
            3);
}

TEST_F(RenderFixture, QualityLevelsComeFromContent) {
  dir.write("quality.json", R"({"levels": [{"name": "Única", "shadows": false,
    "shadowMapSize": 512, "maxParticles": 50}]})");
  // The fixture's world was built before quality.json existed, so a second one is made to read it.
  World other(test::optionsFor(dir));
  auto& q = other.systemOrAdd<RenderWorld>();
  ASSERT_EQ(q.qualityLevels().size(), 1u);
  EXPECT_EQ(q.quality().name, "Única");
  EXPECT_FALSE(q.quality().shadows);
  EXPECT_EQ(q.quality().shadowMapSize, 512);
  EXPECT_EQ(q.quality().maxParticles, 50);
  // Refused in turn: a shadow map size of 3, an unknown key, and an empty list, which would leave
  // no level to select.
  EXPECT_FALSE(parseQualityLevels(R"({"levels": [{"shadowMapSize": 3}]})").ok());
  EXPECT_FALSE(parseQualityLevels(R"({"levels": [{"fog": true}]})").ok());
  EXPECT_FALSE(parseQualityLevels(R"({"levels": []})").ok());
}

TEST_F(RenderFixture, SkyMaterialIsSharedAndItsBlendSurvivesSceneLoads) {
  ASSERT_TRUE(w->loadSceneNow("Sky"));
  w->frame();
  const Material* sky = rw().lastFrame().sky;
  ASSERT_NE(sky, nullptr);
  EXPECT_EQ(sky->shader(), "sky");
  // Writes to the shared material itself. The file says 0, so finding 0.75 after the second load
  // shows that it was not read again.
  rw().skybox()->setFloat("_Blend", 0.75f);
  ASSERT_TRUE(w->loadSceneNow("Sky"));
  w->frame();
  EXPECT_EQ(rw().lastFrame().sky, sky);
  EXPECT_FLOAT_EQ(rw().lastFrame().sky->getFloat("_Blend"), 0.75f);
}

// With a lifetime of one second, the steady number of particles equals the emission rate.
struct EmitterFixture : RenderFixture {
  ParticleSystem& emitter(float rate) {
    auto& p = w->createObject("Sparks").addComponent<ParticleSystem>();
    p.lifetime = 1;
    p.setEmissionRate(rate);
    return p;
  }
};

TEST_F(EmitterFixture, EmissionRateSetsHowManyParticlesLive) {
  struct Case {
    float rate;
    double seconds;
    int alive;
  };
  // Expected counts are the rate times the seconds run, at most one lifetime's worth: 30 for 0.5 s
  // gives 15, and 80 for 3 s stays at 80. A negative rate emits nothing.
  for (Case c :
       {Case{0, 1, 0}, Case{-240, 1, 0}, Case{30, 0.5, 15}, Case{80, 3, 80}, Case{160, 3, 160}}) {
    auto& p = emitter(c.rate);
    w->runFor(c.seconds);
    // A particle born this frame is counted, so a frame's worth more may be alive.
    EXPECT_NEAR(p.particleCount(), c.alive, 2 + c.alive / 30) << c.rate;
    // Removes this case's emitter before the next case makes its own.
    w->destroy(p.gameObject());
    w->frame();
  }
}

TEST_F(EmitterFixture, StoppedEmittersLetTheirParticlesDieAndDisabledOnesClearAtOnce) {
  auto& p = emitter(100);
  w->runFor(0.5);
  EXPECT_GT(p.particleCount(), 40);
  p.stop();
  EXPECT_FALSE(p.isPlaying());
  w->frame();
  EXPECT_GT(p.particleCount(), 30) << "particles already out live on";
  // Longer than the one-second lifetime, so even the particle born last has died.
  w->runFor(1.1);
  EXPECT_EQ(p.particleCount(), 0);
  p.play();
  w->runFor(0.2);
  EXPECT_GT(p.particleCount(), 10);
  p.setEnabled(false);
  // Checked without a frame in between, so disabling itself has to clear them.
  EXPECT_EQ(p.particleCount(), 0);
  w->runFor(0.2);
  EXPECT_EQ(p.particleCount(), 0);
}

TEST_F(EmitterFixture, ParticlesLeaveAlongForwardAndTheQualityLevelCapsThem) {
  auto& p = emitter(1000);
  p.spread = 0;
  p.speed = 10;
  p.transform().setEulerAngles({0, 90, 0});  // forward is +x
  w->runFor(0.1);
  ASSERT_GT(p.particleCount(), 0);
  for (auto& q : p.particles()) {
    EXPECT_NEAR(q.velocity.x, 10, 1e-3);
    EXPECT_NEAR(q.velocity.z, 0, 1e-3);
  }
  rw().setQualityLevel(2);  // the low level allows 300 at once
  // A rate of 1000 with a one-second lifetime would keep about 1000 alive, well over the cap, so
  // the count sits exactly on it.
  w->runFor(1);
  EXPECT_EQ(p.particleCount(), rw().quality().maxParticles);
}

}  // namespace
}  // namespace motorua
