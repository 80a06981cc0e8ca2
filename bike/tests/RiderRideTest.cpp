// The rider on the default bike, on the test track: where the rig puts the hands and feet at
// rest, and how the bones lean in turns and on wheelies.

#include <cmath>

#include "bike/CrashState.h"
#include "testkit/game/GameKit.h"

namespace motorua::test {
namespace {

struct RiderOnTrack : SoloBike {
  Transform& bone(MotoController& m, std::string_view name) {
    Transform* t = RiderParts::findIn(m.transform(), name);
    if (!t) throw MissingReference(std::string(name));
    return *t;
  }
  // A bone's world up in the bike's heading frame: x right, z forward.
  Vec3 upOf(MotoController& m, std::string_view name) {
    Quat heading = Quat::euler(0, m.transform().eulerAngles().y, 0);
    return heading.inverse() * (bone(m, name).rotation() * Vec3::up());
  }
};

TEST_F(RiderOnTrack, AtRestTheHandsHoldTheGripsAndTheFeetStandOnThePegsOrTheGround) {
  MotoController& m = spawn({0, 0.3f, -40});
  ride(m, 1.0, {0});
  Transform& handles = m.transform().find("Handles")->gameObject().transform();
  Vec3 rightGrip = handles.transformPoint({0.3f, 0, 0});
  Vec3 leftGrip = handles.transformPoint({-0.3f, 0, 0});
  EXPECT_LT(distance(bone(m, "rig:RightHand").position(), rightGrip), 0.03f);
  EXPECT_LT(distance(bone(m, "rig:LeftHand").position(), leftGrip), 0.03f);
  Vec3 rightPeg = m.transform().transformPoint({0.2f, 0.22f, -0.02f});
  EXPECT_LT(distance(bone(m, "rig:RightFoot").position(), rightPeg), 0.03f);
}

TEST_F(RiderOnTrack, TheRiderLeansIntoTurnsAndBackOnWheelies) {
  MotoController& m = spawn({0, 0.3f, -60});
  // The lean below jumps from none to full in one step, a roll rate no control gives and the
  // crash detection rightly takes for a tumble; it watches the rides, not this.
  m.gameObject().getComponent<CrashState>()->setEnabled(false);
  ASSERT_TRUE(speedUpTo(m, 10));
  // Forward tilt (degrees) of the chest in the bike's heading frame.
  auto forwardTilt = [&] {
    Vec3 up = upOf(m, "rig:Chest");
    return std::atan2(up.z, up.y) * kRadToDeg;
  };
  float riding = forwardTilt();
  ride(m, 1.0, {1, 1, 1});
  EXPECT_GT(upOf(m, "rig:Hips").x, 0.2f) << "into a right turn";
  ride(m, 2.0, {1, -1, -1});
  EXPECT_LT(upOf(m, "rig:Hips").x, -0.2f) << "into a left turn";
  ride(m, 2.5, {1});
  EXPECT_NEAR(upOf(m, "rig:Hips").x, 0, 0.05f) << "upright again going straight";

  float leastTilt = riding;
  bool wheelie = false;
  ride(m, 3.0, {2, 0, 0, true}, [&] {
    if (m.isOnWheelie && MotoController::pitchOf(m.transform().rotation()) > 15) {
      wheelie = true;
      leastTilt = std::min(leastTilt, forwardTilt());
    }
    return false;
  });
  ASSERT_TRUE(wheelie) << "the bike never reached a wheelie";
  EXPECT_LT(leastTilt, riding - 20) << "riding tilt " << riding;
}

}  // namespace
}  // namespace motorua::test
