/*
 * Tests the chase camera, the pointer look and the second camera by stepping a small world frame
 * by frame and comparing the resulting transforms with hand-worked values. One fixture puts the
 * look and chase components on the same camera object, so their hand-over of the yaw is tested as
 * well as the following. Another builds a bike with a crash state, a carried camera and the switch
 * on a child object. The look's rotation order is also checked alone, under tilted parents.
 */
#include <cmath>

#include "bike/CrashState.h"
#include "controls/MotoCamera.h"
#include "controls/MotoPerfectMouseLook.h"
#include "controls/TrocarCamera.h"
#include "controls/tests/ControlsFixture.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"

namespace motorua::test {
namespace {

/// The chase camera on a camera object, following a bare target at the origin.
class ChaseCam : public ::testing::Test {
 protected:
  World world;
  Input& input = world.systemOrAdd<Input>();
  GameObject& target = world.createObject("Target");
  GameObject& cameraObject = world.createObject("Main Camera");
  MotoPerfectMouseLook* look = nullptr;
  MotoCamera* chase = nullptr;

  void SetUp() override {
    cameraObject.setTag("MainCamera");
    look = &cameraObject.addComponent<MotoPerfectMouseLook>();
    look->autoRotate = true;
    chase = &cameraObject.addComponent<MotoCamera>();
    chase->target = &target.transform();
  }
  Transform& cam() { return cameraObject.transform(); }
  float yaw() { return cam().eulerAngles().y; }
  /// Static box whose face toward the origin crosses the z axis at z = -faceDistance.
  void wallBehind(float faceDistance) {
    GameObject& wall = world.createObject("Wall");
    // The box is 1 m thick, so its centre lies half a metre beyond the face: a face at z = -10
    // needs a centre at -10.5.
    wall.transform().setPosition({0, 0, -faceDistance - 0.5f});
    wall.addComponent<BoxCollider>().setSize({40, 40, 1});
  }
  void expectFacingTarget() {
    Vec3 toTarget = (target.transform().position() - cam().position()).normalized();
    // A dot product of 0.999 allows about 2.6 degrees of error. The target's own position is the
    // aim because lookAtHeight and lookAtVector keep their defaults.
    EXPECT_GT(dot(cam().forward(), toTarget), 0.999f);
  }
};

// Hand-worked from the smoothing step: distance 0 -> 20 with 0.1 s at 1/60 s gives
// x = 1/3, k = 0.716654; the height closes 2 x 0.02 = 4 % of its gap per frame.
TEST_F(ChaseCam, FirstFramesMatchTheSmoothingStep) {
  world.frame(1.0 / 60);
  // Distance: 20 - 26.6667 x 0.716654 = 0.889184. Velocity: 20 x 6.6667 x 0.716654 = 95.5541.
  EXPECT_NEAR(chase->usedDistance, 0.889184f, 1e-4f);
  EXPECT_NEAR(chase->zVelocity, 95.5541f, 1e-2f);
  EXPECT_NEAR(chase->currentHeight, 0.2f, 1e-6f);
  EXPECT_TRUE(near(cam().position(), {0, 0.2f, -0.889184f}, 1e-4f));
  expectFacingTarget();
  world.frame(1.0 / 60);
  EXPECT_NEAR(chase->usedDistance, 2.880158f, 1e-4f);
  // The gap left after the first frame is 5 - 0.2 = 4.8, so the height becomes 0.392.
  EXPECT_NEAR(chase->currentHeight, 0.2f + 4.8f * 0.04f, 1e-5f);
}

TEST_F(ChaseCam, SettlesBehindTheTargetsHeading) {
  target.transform().setPosition({3, 1, 4});
  target.transform().setRotation(Quat::euler(0, 90, 0));
  world.runFor(8);
  EXPECT_NEAR(chase->usedDistance, 20, 1e-3f);
  // At yaw 90 the target faces +x, so behind it is 20 m toward -x, and the height is 1 + 5 = 6.
  EXPECT_TRUE(near(cam().position(), {3 - 20, 6, 4}, 1e-2f));
  expectFacingTarget();
}

class HeightStep : public ChaseCam, public ::testing::WithParamInterface<double> {};

// The height step uses the fixed physics step, not the frame time, so the same 4 % must hold for
// each parameter. The camera is at 0.2 after the first frame; with the target raised to 10 the
// wanted height is 15, and the next frame gives 0.2 + 14.8 x 0.04 = 0.792.
TEST_P(HeightStep, OneFrameClosesFourPercentOfTheHeightGapAtAnyFrameTime) {
  world.frame(GetParam());
  float before = cam().position().y;
  target.transform().setPosition({0, 10, 0});
  world.frame(GetParam());
  EXPECT_NEAR(cam().position().y, before + (15 - before) * 0.04f, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Controls, HeightStep, ::testing::Values(1.0 / 60, 1.0 / 30, 0.25));

TEST_F(ChaseCam, YawTurnsTheShortWayAcrossNorth) {
  target.transform().setRotation(Quat::euler(0, 350, 0));
  world.runFor(5);
  ASSERT_NEAR(yaw(), 350, 0.1f);
  target.transform().setRotation(Quat::euler(0, 10, 0));
  for (int i = 0; i < 120; ++i) {
    world.frame(1.0 / 60);
    float y = yaw();
    // The short way is 20 degrees through north. A turn the long way would pass through 180 and
    // fall outside both bounds.
    EXPECT_TRUE(y >= 349.9f || y <= 10.01f) << "frame " << i << " yaw " << y;
  }
  EXPECT_NEAR(yaw(), 10, 0.1f);
}

TEST_F(ChaseCam, WallBetweenComesTwoMetresInFrontOfTheHit) {
  world.runFor(5);
  wallBehind(10);
  world.frame();
  // The ray toward the settled camera (0, 5, -20) meets the face z = -10 at 10 / cos.
  float hitDistance = 10 * Vec3{0, 5, -20}.length() / 20;
  EXPECT_NEAR(cam().position().length(), hitDistance - 2, 1e-2f);
  EXPECT_LT(cam().position().z, 0);
  expectFacingTarget();
}

TEST_F(ChaseCam, WallRightBehindTheBikeNeverPutsTheCameraPastIt) {
  world.runFor(5);
  wallBehind(1);
  world.frame();
  // The hit is only about 1.03 m away, so stepping 2 m back from it would land beyond the target.
  // The camera must instead stay strictly between the target and the wall.
  float hitDistance = Vec3{0, 5, -20}.length() / 20;
  EXPECT_LT(cam().position().z, 0) << "on the camera's side of the bike";
  EXPECT_LT(cam().position().length(), hitDistance);
  EXPECT_GT(cam().position().length(), 0);
  expectFacingTarget();
}

// The look component still runs here, but it writes only the rotation, so the position must not
// change.
TEST_F(ChaseCam, IdleWithoutATarget) {
  chase->target.reset();
  cam().setPosition({1, 2, 3});
  world.runFrames(5);
  EXPECT_TRUE(near(cam().position(), {1, 2, 3}, 1e-4f));
}

TEST_F(ChaseCam, LookingAroundSwingsTheCameraAndRestingBringsItBack) {
  world.runFor(5);
  // Gives the pointer a known position first, so that the next move is a measured 100 px step.
  input.pointerMove({640, 360});
  world.frame();
  input.pointerMove({740, 360});  // 100 px: "Mouse X" reads 10
  world.frame();
  EXPECT_TRUE(look->movement);
  // Two more frames let the smoothed delta play out further: the 100 px step adds about 20 + 13.3
  // + 8.9 = 42 degrees of look offset over three frames.
  world.runFrames(2);
  float swung = yaw();
  EXPECT_GT(std::fabs(deltaAngle(0, swung)), 5) << "the pointer swung the chase camera";
  // The smoothed delta shrinks to two thirds each frame and needs about 36 frames to fall below
  // the resting threshold. Only then does the chase camera get the yaw back.
  world.runFor(3);
  EXPECT_FALSE(look->movement);
  EXPECT_NEAR(deltaAngle(0, yaw()), 0, 0.5f) << "back behind the bike";
}

// With autoRotate off the resting branch is never taken, so movement is true even with a still
// pointer, and turning the target must not turn the camera.
TEST_F(ChaseCam, WithoutAutoRotateTheLookNeverRests) {
  look->autoRotate = false;
  world.runFor(2);
  EXPECT_TRUE(look->movement);
  float before = yaw();
  target.transform().setRotation(Quat::euler(0, 90, 0));
  world.runFor(2);
  EXPECT_NEAR(yaw(), before, 1e-3f) << "the camera keeps its own yaw";
}

TEST_F(ChaseCam, LookPitchIsClampedToHalfTheRange) {
  world.frame();
  input.pointerMove({640, 360});
  world.frame();
  input.pointerMove({640, 3000});
  world.runFrames(10);
  // The range of 180 allows 90 degrees each way. Exact equality holds because the clamp assigns
  // the bound itself, and the large move overshoots it.
  EXPECT_EQ(look->_mouseAbsolute.y, 90);
}

TEST(MouseLook, YawsAboutWorldUpAndPitchesAboutItsOwnRightOnATurnedObject) {
  struct Case {
    Vec3 parent;  // Euler angles of the parent
    Vec3 rest;    // the look's own resting pitch and yaw (no roll)
  };
  // The tilted parents matter: under an upright parent, world up and the parent's up are the same
  // axis, so a yaw about the wrong one would go unnoticed.
  const Case cases[] = {
      {{0, 0, 0}, {20, 50, 0}}, {{0, 30, 25}, {-15, 120, 0}}, {{40, -60, 10}, {5, 200, 0}}};
  for (const Case& c : cases) {
    World world;
    Input& input = world.systemOrAdd<Input>();
    GameObject& holder = world.createObject("Holder");
    holder.transform().setRotation(Quat::euler(c.parent));
    GameObject& camera = world.createObject("Camera", &holder);
    camera.transform().setLocalRotation(Quat::euler(c.rest));
    auto& look = camera.addComponent<MotoPerfectMouseLook>();
    world.frame();
    input.pointerMove({640, 360});
    world.frame();
    input.pointerMove({700, 330});
    world.runFrames(5);
    // autoRotate keeps its default of false here, so the offset is not cleared before it is read.
    Vec2 turned = look._mouseAbsolute;
    ASSERT_GT(std::fabs(turned.x), 1);
    ASSERT_GT(std::fabs(turned.y), 1);
    // From rest: a yaw about world up and a pitch about the camera's own right.
    Quat expected = Quat::angleAxis(turned.x, Vec3::up()) * Quat::euler(c.parent) *
                    Quat::euler(c.rest) * Quat::angleAxis(-turned.y, Vec3::right());
    EXPECT_TRUE(nearRot(camera.transform().rotation(), expected, 0.05f))
        << "parent " << c.parent.x << ", " << c.parent.y << ", " << c.parent.z;
  }
}

// ---- the second camera ----

class SecondCamera : public ::testing::Test {
 protected:
  World world;
  GameObject& mainCam = world.createObject("Main Camera");
  GameObject& bikeObject = world.createObject("Moto");
  GameObject& second = world.createObject("Second", &bikeObject);
  GameObject& canvasCamera = world.createObject("Canvas CAMERA", &bikeObject);
  CrashState* crash = nullptr;
  MotoController* bike = nullptr;
  TrocarCamera* trocar = nullptr;

  void SetUp() override {
    mainCam.setTag("MainCamera");
    mainCam.addComponent<Camera>();
    crash = &bikeObject.addComponent<CrashState>();
    bike = &bikeObject.addComponent<MotoController>();
    second.addComponent<Camera>();
    // Holds back creation until camera2 is assigned, since onCreate uses it at once.
    canvasCamera.setActive(false);
    trocar = &canvasCamera.addComponent<TrocarCamera>();
    trocar->camera2 = second.getComponent<Camera>();
    canvasCamera.setActive(true);  // created now, with its references set
    // Set directly, so onFrame uses this bike without looking up an owner.
    trocar->mt = bike;
  }
  float pitch() { return second.transform().localEulerAngles().x; }
};

// After each press just one of the two camera objects is active, and a second press restores the
// starting state.
TEST_F(SecondCamera, StartsOnTheMainCameraAndSwitchesBothWays) {
  EXPECT_EQ(trocar->camera1.get(), mainCam.getComponent<Camera>());
  EXPECT_TRUE(mainCam.activeSelf());
  EXPECT_FALSE(second.activeSelf());
  trocar->SwitchCamera();
  EXPECT_FALSE(trocar->isCamera1Active);
  EXPECT_FALSE(mainCam.activeSelf());
  EXPECT_TRUE(second.activeSelf());
  trocar->SwitchCamera();
  EXPECT_TRUE(trocar->isCamera1Active);
  EXPECT_TRUE(mainCam.activeSelf());
  EXPECT_FALSE(second.activeSelf());
}

TEST_F(SecondCamera, SwitchIsRefusedWhileTheRiderIsThrownOff) {
  // The refusal comes before the flag is flipped, so both the flag and the two objects must be
  // unchanged.
  ASSERT_TRUE(crash->dislodged.trySet(true).ok());
  trocar->SwitchCamera();
  EXPECT_TRUE(trocar->isCamera1Active);
  EXPECT_TRUE(mainCam.activeSelf());
  EXPECT_FALSE(second.activeSelf());
}

TEST_F(SecondCamera, PitchFollowsTheBikeOnAWheelie) {
  world.runFor(3);
  EXPECT_NEAR(pitch(), 10, 0.01f) << "resting pitch";
  // Negative pitch lifts the nose. The yaw of 30 must not count, because the angle is measured
  // against the bike's own level heading.
  bikeObject.transform().setRotation(Quat::euler(-60, 30, 0));
  bike->isOnWheelie = true;
  world.runFor(3);
  EXPECT_NEAR(pitch(), 20, 0.01f) << "60 degrees up less 40";
  bike->isOnWheelie = false;
  world.runFor(3);
  EXPECT_NEAR(pitch(), 10, 0.01f);
}

TEST_F(SecondCamera, LongFramesOvershoot) {
  // The blend factor is 5 x 0.25 = 1.25 and is not clamped, so from a pitch of 0 the camera lands
  // near 12.5, inside the bounds below.
  world.frame(0.25);  // factor 1.25 past the resting pitch of 10
  EXPECT_GT(pitch(), 10.5f);
  EXPECT_LT(pitch(), 14);
}

}  // namespace
}  // namespace motorua::test
