// The wheelie balance lock of the automatic gearbox, on a pinned bike whose tilt and wheelie
// the test sets before each physics step.

#include "testkit/game/GameKit.h"

namespace motorua::test {
namespace {

using BalanceLock = SoloBike;

TEST_F(BalanceLock, EngagesAtItsTiltOnAWheelieAndLetsGoAtSixtyOrOnTheBrake) {
  MotoController& m = spawn({0, 0.3f, -100}, Quat::identity(), true);
  ASSERT_FLOAT_EQ(m.wheelie.anguloTravaGrau, 80);
  const auto frozen = RigidbodyConstraints::FreezeRotationX | RigidbodyConstraints::FreezeRotationZ;
  struct Case {
    const char* what;
    float tilt;    // degrees, nose up
    bool wheelie;  // the frame's wheelie detection
    float accel;
    bool locked;  // after the step
  };
  // In order: each case starts from the lock state the one before left.
  const Case cases[] = {
      {"short of the lock angle", 79.5f, true, 1, false},
      {"past it but not on a wheelie", 85, false, 1, false},
      {"past it on a wheelie", 80.5f, true, 1, true},
      {"held off the wheelie", 70, false, 1, true},
      {"held just above 60", 60.5f, true, 1, true},
      {"let go just below 60", 59.5f, true, 1, false},
      {"engaged again", 82, true, 1, true},
      {"let go on the brake", 75, true, -0.5f, false},
  };
  for (const Case& c : cases) {
    untilStep([&] {
      m.transform().setRotation(Quat::euler(-c.tilt, 0, 0));
      m.isOnWheelie = c.wheelie;
      setInput(m, {c.accel});
    });
    EXPECT_EQ(m.dormindoNoGrau, c.locked) << c.what;
    EXPECT_EQ(m.rb->constraints(), c.locked ? frozen : RigidbodyConstraints::None) << c.what;
  }
}

}  // namespace
}  // namespace motorua::test
