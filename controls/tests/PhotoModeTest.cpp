/*
 * Checks photo mode's two parts without a bike: stepping through rider poses and flying the photo
 * camera. The pose tests press setPose repeatedly and record which objects are visible. The flight
 * tests set two joysticks or the vertical input, run frames, and measure the camera's turn and
 * position. The last test covers switching photo mode on when there is no local bike.
 */
#include "controls/cameraPrint.h"
#include "controls/changePosePrint.h"
#include "controls/tests/ControlsFixture.h"
#include "platform/physics/Physics.h"

namespace motorua::test {
namespace {

// ---- pose switch ----

class Poses : public ::testing::TestWithParam<int> {};

TEST_P(Poses, EachPressShowsTheNextPoseThenTheNormalOne) {
  World world;
  GameObject& normal = world.createObject("Normal");
  auto& sw = world.createObject("Poses").addComponent<changePosePrint>();
  sw.originalPose = &normal;
  std::vector<GameObject*> poses;
  for (int i = 0; i < GetParam(); ++i) {
    poses.push_back(&world.createObject("Pose" + std::to_string(i)));
    poses.back()->setActive(false);
    sw.poses.emplace_back(poses.back());
  }
  // Lists every visible object, so two poses shown at once give a longer string and fail the
  // comparison. Poses count from 1.
  auto shown = [&] {
    std::string out;
    if (normal.activeSelf()) out += "normal ";
    for (size_t i = 0; i < poses.size(); ++i)
      if (poses[i]->activeSelf()) out += std::to_string(i + 1) + " ";
    return out;
  };
  std::vector<std::string> seen;
  // One round is each pose followed by the normal one, n + 1 presses, and two rounds prove that
  // the cycle restarts. With no poses every press shows the normal one.
  for (int press = 0; press < 2 * GetParam() + 2; ++press) {
    sw.setPose();
    seen.push_back(shown());
  }
  std::vector<std::string> want;
  for (int round = 0; round < 2; ++round) {
    for (int i = 1; i <= GetParam(); ++i) want.push_back(std::to_string(i) + " ");
    want.push_back("normal ");
  }
  EXPECT_EQ(seen, want);
}

INSTANTIATE_TEST_SUITE_P(Controls, Poses, ::testing::Values(0, 1, 3));

// ---- the photo camera in flight ----

/// The photo-mode object already on: a character controller, a view child and two joysticks.
class PhotoCamera : public ::testing::Test {
 protected:
  World world;
  GameObject& photo = world.createObject("Photo");
  GameObject& view = world.createObject("View", &photo);
  TestFixedStick* move = nullptr;
  TestFixedStick* look = nullptr;
  cameraPrint* print = nullptr;

  void SetUp() override {
    move = &world.createObject("Move").addComponent<TestFixedStick>();
    look = &world.createObject("Look").addComponent<TestFixedStick>();
    photo.transform().setPosition({0, 5, 0});
    photo.addComponent<CharacterController>();
    print = &photo.addComponent<cameraPrint>();
    print->controllerJoystick = move;
    print->cameraJoystick = look;
  }
};

// Both cases last one second but differ in frame count: 60 frames give 120 degrees and 30 frames
// give 60, since the turn is per frame and not scaled by dt.
struct LookCase {
  double fps;
  float degrees;
};

class LookRate : public PhotoCamera, public ::testing::WithParamInterface<LookCase> {};

TEST_P(LookRate, FullLookDeflectionTurnsTwoDegreesPerFrame) {
  look->set(1, 0);
  for (int i = 0; i < int(GetParam().fps); ++i) world.frame(1 / GetParam().fps);
  EXPECT_NEAR(print->rotationY, GetParam().degrees, 1e-3f);
  EXPECT_NEAR(photo.transform().localEulerAngles().y, GetParam().degrees, 1e-2f);
}

INSTANTIATE_TEST_SUITE_P(Controls, LookRate, ::testing::Values(LookCase{60, 120}, LookCase{30, 60}),
                         [](const auto& info) { return std::to_string(int(info.param.fps)); });

TEST_F(PhotoCamera, PitchIsNotLimited) {
  look->set(0, 1);
  // Sixty frames at 2 degrees make 120, beyond the vertical at 90, so the forward direction now
  // has a negative z.
  world.runFrames(60);
  EXPECT_NEAR(print->rotationX, 120, 1e-3f);
  Vec3 f = photo.transform().forward();
  EXPECT_LT(f.z, 0) << "pitched past straight up";
}

TEST_F(PhotoCamera, VerticalSpeedRisesFourMetresPerSecondUnlessBlocked) {
  print->setVertical(1);
  world.runFor(1);
  // Starting at height 5, one second at 4 metres per second ends at 9.
  EXPECT_NEAR(photo.transform().position().y, 9, 0.1f);
  GameObject& ceiling = world.createObject("Ceiling");
  ceiling.transform().setPosition({0, 11, 0});
  ceiling.addComponent<BoxCollider>().setSize({20, 0.5f, 20});
  // The vertical input is still 1, so two free seconds would end near 17. The ceiling's underside
  // is at 10.75; the lower bound shows that the camera kept rising until it met it.
  world.runFor(2);
  EXPECT_LT(photo.transform().position().y, 10.8f) << "the ceiling stops it";
  EXPECT_GT(photo.transform().position().y, 9.5f);
}

TEST_F(PhotoCamera, MovesAlongTheViewsFlattenedAxes) {
  // The view is tilted 30 degrees down, but the move must stay level and at full speed: 4 metres
  // along x at height 5. Following the tilt would give only 3.46 along x and a drop of 2.
  view.transform().setLocalRotation(Quat::euler(30, 90, 0));  // looking down toward +x
  move->set(0, 1);
  world.runFor(1);
  EXPECT_TRUE(near(photo.transform().position(), {4, 5, 0}, 0.1f));
}

TEST_F(PhotoCamera, InBikeButtonsThatAppearAreHiddenTheNextFrame) {
  GameObject& b = world.createObject("Garage");
  b.setTag("botoesDentroMoto");
  world.frame();
  EXPECT_FALSE(b.activeSelf());
  // Showing the object again proves that the hiding is repeated in later frames and is not a
  // single sweep.
  b.setActive(true);
  world.frame();
  EXPECT_FALSE(b.activeSelf());
}

TEST(PhotoModeWithoutABike, FlipsItsObjectThenFailsLeavingTheHudAlone) {
  World world;
  GameObject& hud = world.createObject("GearHud");
  GameObject& photo = world.createObject("Photo");
  photo.setActive(false);
  auto& print = photo.addComponent<cameraPrint>();
  print.controllerGame.emplace_back(&hud);
  // activate() turns its own object on before it needs the local bike, and hides the game controls
  // after that. The exception therefore leaves the photo object on and the HUD still visible.
  EXPECT_THROW(print.activate(), MissingReference);
  EXPECT_TRUE(photo.activeSelf());
  EXPECT_TRUE(hud.activeSelf());
}

}  // namespace
}  // namespace motorua::test
