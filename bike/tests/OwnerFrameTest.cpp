// The owner's frame on a rider without its procedural IK: the lean it would write is skipped,
// and every other step of the frame still runs.

#include "testkit/game/GameKit.h"

namespace motorua::test {
namespace {

using OwnerFrame = SoloBike;

TEST_F(OwnerFrame, WithoutTheRidersIkOnlyTheLeanIsSkipped) {
  struct Case {
    const char* pose;
    float pitch;     // degrees, nose up; the bike turns about the axle that stays down
    bool wheelie;    // isOnWheelie after the frame
    bool stoppie;    // isOnStoppie after the frame
    bool riderBack;  // the rider's target moved back (throttle and wheelie input held)
  };
  const Case cases[] = {
      {"nose up", 40, true, false, false},
      {"nose down", -40, false, true, false},
      {"a wheelie starting", 2, false, false, true},
  };
  float x = 0;
  for (const Case& c : cases) {
    Quat pose = Quat::euler(-c.pitch, 0, 0);
    Vec3 axle{x += 10, 0.3f, -100};
    Vec3 toRoot = pose * Vec3{0, 0, c.pitch >= 0 ? 0.7f : -0.7f};
    MotoController& m = spawn(axle + toRoot, Quat::identity(), true);
    m.transform().setRotation(pose);
    m.dsMPIKH.reset();  // the rider has none
    device->hud().MarchaAtual = 4;
    Transform& rearWheel = m.motoGeometry.rPhysicsWheel->transform();
    rearWheel.setRotation(pose * Quat::euler(70, 0, 0));
    setInput(m, {1, 0, 0, true});
    world().frame();
    EXPECT_EQ(m.isOnWheelie, c.wheelie) << c.pose;
    EXPECT_EQ(m.isOnStoppie, c.stoppie) << c.pose;
    EXPECT_EQ(m.offsetApplied, c.riderBack) << c.pose;
    EXPECT_EQ(m.wheelieTargetPos.z < m.riderOriginalLocalPos.z, c.riderBack) << c.pose;
    EXPECT_EQ(m.Marcha, 4) << c.pose << ": the manual gear is copied";
    EXPECT_LT(angle(m.motoGeometry.rVisualWheel->transform().rotation(), rearWheel.rotation()),
              0.01f)
        << c.pose << ": the rear wheel's picture follows";
    world().destroy(m.gameObject());
  }
  EXPECT_TRUE(world().log().contains("MotoController.onFrame", LogLevel::Error))
      << "the missing IK is still said";
}

}  // namespace
}  // namespace motorua::test
