/*
 * Checks the orbit arithmetic and placement on single free-look cameras without running a frame,
 * then the choice of camera through whole World frames. The expected positions follow from the
 * default orbits, whose middle one is 2.5 high and 3 out, so a change to those defaults changes
 * the numbers here. The brain tests share a fixture with two cameras on opposite sides of one
 * target, which lets a position alone tell which camera was shown.
 */
#include <gtest/gtest.h>

#include "platform/camera/FreeLookCamera.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"
#include "testkit/Near.h"

namespace motorua {
namespace {

using test::near;

struct OrbitCase {
  float yAxis;
  float height, radius;
};

class OrbitTable : public ::testing::TestWithParam<OrbitCase> {};

// Default orbits: top (4.5, 1.75), middle (2.5, 3), bottom (0.4, 1.3).
TEST_P(OrbitTable, VerticalAxisBlendsNeighbouringOrbits) {
  World world;
  auto& cam = world.createObject("FreeLook").addComponent<FreeLookCamera>();
  cam.yAxis = GetParam().yAxis;
  Orbit o = cam.orbitAt();
  EXPECT_NEAR(o.height, GetParam().height, 1e-5f);
  EXPECT_NEAR(o.radius, GetParam().radius, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(FreeLook, OrbitTable,
                         ::testing::Values(OrbitCase{0, 0.4f, 1.3f}, OrbitCase{0.25f, 1.45f, 2.15f},
                                           OrbitCase{0.5f, 2.5f, 3}, OrbitCase{0.75f, 3.5f, 2.375f},
                                           OrbitCase{1, 4.5f, 1.75f}, OrbitCase{-3, 0.4f, 1.3f},
                                           OrbitCase{7, 4.5f, 1.75f}));

TEST(FreeLook, OrbitChangedAtRunTimeMovesTheCamera) {
  World world;
  auto& target = world.createObject("Target");
  auto& cam = world.createObject("FreeLook").addComponent<FreeLookCamera>();
  cam.follow = &target.transform();
  cam.yAxis = 0.5f;
  // The vertical axis sits at 0.5, so only the middle orbit counts, and with the target at the
  // origin the position is simply its height and minus its radius.
  cam.orbits[FreeLookCamera::kMiddle] = {1, 6};
  cam.place();
  EXPECT_TRUE(near(cam.transform().position(), {0, 1, -6}, 1e-4f));
}

struct HeadingCase {
  float heading;
  Vec3 position;
};

class HeadingTable : public ::testing::TestWithParam<HeadingCase> {};

// Follow target at (1, 0, 2), middle orbit 2.5 high and 3 out: the heading turns the camera
// clockwise seen from above, starting behind the target.
TEST_P(HeadingTable, HeadingPlacesTheCameraAroundTheTargetLookingAtIt) {
  World world;
  auto& target = world.createObject("Target");
  target.transform().setPosition({1, 0, 2});
  auto& cam = world.createObject("FreeLook").addComponent<FreeLookCamera>();
  cam.follow = &target.transform();
  cam.xAxis = GetParam().heading;
  cam.place();
  EXPECT_TRUE(near(cam.transform().position(), GetParam().position, 1e-4f));
  Vec3 toTarget = (Vec3{1, 0, 2} - cam.transform().position()).normalized();
  EXPECT_TRUE(near(cam.transform().forward(), toTarget, 1e-4f));
}

// At heading 90 the offset (0, 2.5, -3) turns into (-3, 2.5, 0), and adding the target's (1, 0, 2)
// gives (-2, 2.5, 2). Heading 450 is one full turn more and must land on the same spot.
INSTANTIATE_TEST_SUITE_P(FreeLook, HeadingTable,
                         ::testing::Values(HeadingCase{0, {1, 2.5f, -1}},
                                           HeadingCase{90, {-2, 2.5f, 2}},
                                           HeadingCase{180, {1, 2.5f, 5}},
                                           HeadingCase{-90, {4, 2.5f, 2}},
                                           HeadingCase{450, {-2, 2.5f, 2}}));

TEST(FreeLook, LooksAtItsLookAtTargetWhenSet) {
  World world;
  auto& target = world.createObject("Target");
  auto& head = world.createObject("Head");
  // The head is level with the camera, which sits at (0, 2.5, -3), so the view must be exactly
  // horizontal. Aiming at the follow target instead would tilt it down.
  head.transform().setPosition({0, 2.5f, 0});
  auto& cam = world.createObject("FreeLook").addComponent<FreeLookCamera>();
  cam.follow = &target.transform();
  cam.lookAt = &head.transform();
  cam.place();
  EXPECT_TRUE(near(cam.transform().forward(), {0, 0, 1}, 1e-4f));
}

/// A main camera with a brain and two free-look cameras around one target.
class Brain : public ::testing::Test {
 protected:
  World world;
  GameObject& target = world.createObject("Target");
  GameObject& mainObject = world.createObject("Main Camera");
  Camera* camera = nullptr;
  CameraBrain* brain = nullptr;
  FreeLookCamera* a = nullptr;
  FreeLookCamera* b = nullptr;

  void SetUp() override {
    mainObject.setTag("MainCamera");
    camera = &mainObject.addComponent<Camera>();
    // Differs from both free-look far clips, so a test can tell the camera's own value from a
    // borrowed one.
    camera->farClipPlane = 1000;
    brain = &mainObject.addComponent<CameraBrain>();
    // Heading 0 puts A at z = -3 and heading 180 puts B at z = 3. Both keep the default priority
    // of 10 until a test changes it, and B goes live after A.
    a = &freeLook("A", 0, 300);
    b = &freeLook("B", 180, 800);
  }
  FreeLookCamera& freeLook(const char* name, float heading, float farClip) {
    auto& c = world.createObject(name).addComponent<FreeLookCamera>();
    c.follow = &target.transform();
    c.xAxis = heading;
    c.farClipPlane = farClip;
    return c;
  }
};

TEST_F(Brain, HighestPriorityDrivesTheMainCameraWithItsFarClip) {
  // B would win a tie, so A can only be shown here because of its priority.
  a->priority = 10;
  b->priority = 0;
  world.frame();
  EXPECT_EQ(brain->activeCamera(), a);
  EXPECT_TRUE(near(mainObject.transform().position(), {0, 2.5f, -3}, 1e-4f));
  EXPECT_EQ(camera->farClipPlane, 300);

  // Swapping the numbers is enough, because priorities are read again at each after-frame and not
  // stored at registration.
  a->priority = 0;
  b->priority = 10;
  world.frame();
  EXPECT_EQ(brain->activeCamera(), b);
  EXPECT_TRUE(near(mainObject.transform().position(), {0, 2.5f, 3}, 1e-4f));
  EXPECT_EQ(camera->farClipPlane, 800);
}

TEST_F(Brain, FollowsTheTargetEveryFrame) {
  // Lifts A above B's default 10; otherwise B would win the tie and the expected z would be 3.
  a->priority = 20;
  world.frame();
  target.transform().setPosition({5, 0, 0});
  world.frame();
  EXPECT_TRUE(near(mainObject.transform().position(), {5, 2.5f, -3}, 1e-4f));
}

TEST_F(Brain, OnATieTheCameraThatWentLiveLastWins) {
  world.frame();
  EXPECT_EQ(brain->activeCamera(), b);  // both 10; b was made after a
  // Switching the object off and on takes A out of the rig and adds it again behind B. No frame
  // runs in between, so the order must change at the toggle itself.
  a->gameObject().setActive(false);
  a->gameObject().setActive(true);
  world.frame();
  EXPECT_EQ(brain->activeCamera(), a);
}

TEST_F(Brain, AnInactiveOrDisabledCameraIsNotLive) {
  // B would win whenever it counted as live, so seeing A proves that B was skipped.
  b->priority = 50;
  b->gameObject().setActive(false);
  world.frame();
  EXPECT_EQ(brain->activeCamera(), a);
  // The object is active again here, which leaves the component's own switch as the only reason to
  // skip B.
  b->gameObject().setActive(true);
  b->setEnabled(false);
  world.frame();
  EXPECT_EQ(brain->activeCamera(), a);
}

TEST_F(Brain, WithNoLiveCameraTheMainCameraIsLeftAloneAndGetsItsFarClipBack) {
  world.frame();
  EXPECT_EQ(camera->farClipPlane, 800);
  // The two cameras leave in different ways, one by deactivation and one by destruction, and the
  // rig must offer neither.
  a->gameObject().setActive(false);
  world.destroy(b->gameObject());
  world.frame();
  EXPECT_EQ(brain->activeCamera(), nullptr);
  EXPECT_EQ(camera->farClipPlane, 1000);
  // A brain that still wrote the transform would pull the camera back from here in the next frame.
  mainObject.transform().setPosition({9, 9, 9});
  world.frame();
  EXPECT_TRUE(near(mainObject.transform().position(), {9, 9, 9}, 1e-4f));
}

}  // namespace
}  // namespace motorua
