// Configurable joints: drives settle, locks hold, soft limits give, slerp turns, teleports
// carry jointed bodies.

#include <cmath>
#include <functional>
#include <iterator>

#include "platform/physics/tests/Assembly.h"
#include "platform/physics/tests/PhysicsFixture.h"

namespace motorua::test {
namespace {

using M = ConfigurableJointMotion;

class JointTest : public PhysicsTest {
 protected:
  // A 1 kg ball jointed to the world where it stands, every axis locked unless changed.
  ConfigurableJoint& ballOnWorld(Rigidbody*& rbOut, Vec3 pos = {0, 5, 0}) {
    Rigidbody& rb = dynamicSphere(pos, 0.25f, 1);
    rb.setAngularDrag(0);
    auto& j = rb.gameObject().addComponent<ConfigurableJoint>();
    j.xMotion = j.yMotion = j.zMotion = M::Locked;
    j.angularXMotion = j.angularYMotion = j.angularZMotion = M::Locked;
    rbOut = &rb;
    return j;
  }
};

TEST_F(JointTest, PositionDriveSettlesToItsTarget) {
  struct Case {
    int axis;
    float spring, damper;
    bool gravity;
    float target;
    float expected;  // rest offset along the axis
  };
  const Case cases[] = {
      {0, 100, 20, false, 0.5f, 0.5f},
      {2, 400, 40, false, -0.3f, -0.3f},
      {1, 200, 30, true, 0, -9.81f / 200},  // sags by m g / k
      {0, 50, 10, false, 0.5f, 0.5f},
  };
  for (const Case& c : cases) {
    Rigidbody* rb;
    ConfigurableJoint& j = ballOnWorld(rb);
    rb->setUseGravity(c.gravity);
    JointDrive d;
    d.positionSpring = c.spring;
    d.positionDamper = c.damper;
    (c.axis == 0 ? j.xMotion : c.axis == 1 ? j.yMotion : j.zMotion) = M::Free;
    (c.axis == 0 ? j.xDrive : c.axis == 1 ? j.yDrive : j.zDrive) = d;
    Vec3 target;
    target[c.axis] = c.target;
    j.targetPosition = target;
    steps(250);
    Vec3 offset = rb->position() - Vec3{0, 5, 0};
    EXPECT_NEAR(offset[c.axis], c.expected, 5e-3f) << "axis " << c.axis;
    EXPECT_NEAR(rb->velocity().length(), 0, 1e-2f);
    for (int a = 0; a < 3; ++a) {
      if (a != c.axis) {
        EXPECT_NEAR(offset[a], 0, 2e-3f) << "locked axis " << a;
      }
    }
    world.destroy(rb->gameObject());
    world.frame(0);
  }
}

TEST_F(JointTest, DriveForceIsLimitedByMaximumForce) {
  Rigidbody* rb;
  ConfigurableJoint& j = ballOnWorld(rb);
  rb->setUseGravity(false);
  j.xMotion = M::Free;
  j.xDrive.positionSpring = 1000;
  j.xDrive.maximumForce = 1;  // 1 N on 1 kg: 1 m/s^2 at most
  j.targetPosition = {10, 0, 0};
  steps(50);  // 1 s
  EXPECT_NEAR(rb->velocity().x, 1.0f, 0.02f);
}

TEST_F(JointTest, LockedAxisDoesNotMoveUnderLoad) {
  Rigidbody* rb;
  ConfigurableJoint& j = ballOnWorld(rb);
  j.xMotion = M::Free;
  for (int i = 0; i < 50; ++i) {
    rb->addForce({20, -500, 300});
    steps(1);
  }
  Vec3 offset = rb->position() - Vec3{0, 5, 0};
  EXPECT_GT(offset.x, 5);
  EXPECT_NEAR(offset.y, 0, 2e-3f);
  EXPECT_NEAR(offset.z, 0, 2e-3f);
}

TEST_F(JointTest, SoftLinearLimitStopsTravelNearItsLimit) {
  struct Case {
    float spring, damper, force;
    float rest;  // limit + force / spring; a hard limit stops at the limit
  };
  for (Case c : {Case{1000, 60, 100, 0.6f}, Case{2000, 80, 100, 0.55f}, Case{0, 0, 100, 0.5f}}) {
    Rigidbody* rb;
    ConfigurableJoint& j = ballOnWorld(rb);
    rb->setUseGravity(false);
    j.xMotion = M::Limited;
    j.linearLimit.limit = 0.5f;
    j.linearLimitSpring = {c.spring, c.damper};
    for (int i = 0; i < 200; ++i) {
      rb->addForce({c.force, 0, 0});
      steps(1);
    }
    EXPECT_NEAR(rb->position().x, c.rest, 0.01f) << "spring " << c.spring;
    world.destroy(rb->gameObject());
    world.frame(0);
  }
}

TEST_F(JointTest, AngularStopHoldsTheTurnAtItsLimit) {
  // A ball held at its centre turns about x within +-30 degrees. Spun toward the stop it slows
  // onto it and stays there. Spun so fast it would pass the stop within a step, it is stopped
  // where it is, or sent back at its speed with a full bounce. Started past the stop, it is
  // drawn back inside, and on to the other stop with nothing to slow it.
  struct Case {
    const char* what;
    float spin, bounce, startDegrees;
    bool inside;  // never past a stop by more than a degree and a half
    bool back;    // goes back the other way
    float rest;   // where it ends (degrees); NAN: still moving
  };
  const Case cases[] = {
      {"slow into the stop", 2, 0, 0, true, false, 30},
      {"fast into the stop", 12, 0, 0, true, false, 30},
      {"past the stop within a step", 40, 0, 0, true, false, 0},
      {"past the stop within a step, with a full bounce", 40, 1, 0, false, true, NAN},
      {"started past the stop", 0, 0, 45, false, true, -30},
  };
  for (const Case& c : cases) {
    Rigidbody* rb;
    ConfigurableJoint& j = ballOnWorld(rb);
    rb->setUseGravity(false);
    rb->setMaxAngularVelocity(kInfinity);
    j.angularXMotion = M::Limited;
    j.lowAngularXLimit.limit = -30;
    j.highAngularXLimit = {30, c.bounce, 0};
    steps(1);
    auto degrees = [&] {
      Quat q = rb->rotation();
      return 2 * std::atan2(q.x, q.w) * kRadToDeg;
    };
    // The frames were captured at no turn: a turn written now starts the joint there.
    rb->gameObject().transform().setRotation(Quat::euler(c.startDegrees, 0, 0));
    rb->setAngularVelocity({c.spin, 0, 0});
    float most = -180, least = 180, leastSpin = c.spin;
    for (int i = 0; i < 50; ++i) {
      steps(1);
      most = std::max(most, degrees());
      least = std::min(least, degrees());
      leastSpin = std::min(leastSpin, rb->angularVelocity().x);
    }
    if (c.inside) {
      EXPECT_LT(most, 31.5f) << c.what;
      EXPECT_GT(least, -31.5f) << c.what;
    }
    if (c.back)
      EXPECT_LT(leastSpin, -1) << c.what << ": it did not go back";
    else
      EXPECT_GT(leastSpin, -0.1f) << c.what << ": it went back off the stop";
    if (!std::isnan(c.rest)) {
      EXPECT_NEAR(degrees(), c.rest, 0.5f) << c.what;
      EXPECT_NEAR(rb->angularVelocity().x, 0, 0.05f) << c.what;
    }
    world.destroy(rb->gameObject());
    world.frame(0);
  }
}

TEST_F(JointTest, SlerpDriveTurnsTheBodyTowardItsTarget) {
  struct Case {
    Quat target;
  };
  for (Case c : {Case{Quat::angleAxis(90, Vec3::up())}, Case{Quat::angleAxis(45, Vec3::right())},
                 Case{Quat::euler(20, 60, -30)}}) {
    Rigidbody* rb;
    ConfigurableJoint& j = ballOnWorld(rb);
    rb->setUseGravity(false);
    rb->setMaxAngularVelocity(kInfinity);
    j.angularXMotion = j.angularYMotion = j.angularZMotion = M::Free;
    j.rotationDriveMode = RotationDriveMode::Slerp;
    j.slerpDrive.positionSpring = 2;
    j.slerpDrive.positionDamper = 0.3f;
    j.targetRotation = c.target;
    steps(200);
    EXPECT_LT(angle(rb->rotation(), c.target), 1.0f);
    world.destroy(rb->gameObject());
    world.frame(0);
  }
}

TEST_F(JointTest, SlerpDriveFollowsTheConnectedBody) {
  // A limb follows its parent's turn plus the target's change in the parent's axes.
  Rigidbody& parent = dynamicBox({0, 5, 0}, {0.5f, 0.5f, 0.5f});
  parent.setKinematic(true);
  Rigidbody& limb = dynamicSphere({0, 4, 0}, 0.2f, 1, &parent.gameObject());
  limb.setUseGravity(false);
  auto& j = limb.gameObject().addComponent<ConfigurableJoint>();
  j.setConnectedBody(&parent);
  j.xMotion = j.yMotion = j.zMotion = M::Locked;
  j.rotationDriveMode = RotationDriveMode::Slerp;
  j.slerpDrive = {20, 2, kInfinity, true};
  steps(2);
  Quat turn = Quat::angleAxis(30, Vec3::up());
  parent.transform().setRotation(turn);
  Quat change = Quat::angleAxis(40, Vec3::right());
  j.targetRotation = change;
  steps(150);
  EXPECT_LT(angle(limb.rotation(), turn * change), 2.0f);
}

TEST_F(JointTest, TeleportingAParentCarriesItsJointedChild) {
  Rigidbody& root = dynamicBox({0, 3, 0}, {1, 0.4f, 2}, 20);
  root.setUseGravity(false);
  Rigidbody& wheel = dynamicSphere({0, 2.5f, 1}, 0.3f, 2, &root.gameObject());
  wheel.setUseGravity(false);
  auto& j = wheel.gameObject().addComponent<ConfigurableJoint>();
  j.setConnectedBody(&root);
  j.xMotion = j.zMotion = M::Locked;
  j.yMotion = M::Limited;
  j.linearLimit.limit = 0.1f;
  j.linearLimitSpring = {2000, 100};
  j.angularYMotion = j.angularZMotion = M::Locked;
  steps(5);
  Vec3 rel = root.transform().inverseTransformPoint(wheel.position());
  for (int i = 0; i < 20; ++i) {
    root.transform().setPosition(root.position() + Vec3{10, 0, 0});
    root.transform().setRotation(Quat::angleAxis(float(i) * 9, Vec3::up()));
    steps(1);
    Vec3 now = root.transform().inverseTransformPoint(wheel.position());
    EXPECT_NEAR(distance(now, rel), 0, 0.02f) << i;
  }
  EXPECT_NEAR(root.position().x, 200, 0.5f);
  EXPECT_LT(wheel.velocity().length(), 1.0f);
  EXPECT_LT(wheel.angularVelocity().length(), 1.0f);
}

// A bike flung past what floats hold, by a drive told to reach an absurd target (Bullet takes
// its bodies out of the simulation) or by an absurd speed (they go non-finite). Once the cause
// is gone and it is put back where it started, it rides like one that never saw it: every body
// back in the simulation, the joints holding, nothing left over from the bad steps.
TEST_F(JointTest, AnAssemblyThatBlewUpRidesAgainLikeAFreshOne) {
  auto wheelJoints = [](Rigidbody& bike) {
    std::vector<ConfigurableJoint*> joints;
    for (auto* w : bike.transform().children())
      joints.push_back(w->gameObject().getComponent<ConfigurableJoint>());
    return joints;
  };
  const std::function<void(Rigidbody&)> causes[] = {
      [&](Rigidbody& bike) {
        for (ConfigurableJoint* j : wheelJoints(bike)) j->targetPosition = {0, 1e20f, 0};
      },
      [](Rigidbody& bike) {
        bike.setVelocity({0, 3e38f, 0});
      },
  };
  for (std::size_t c = 0; c < std::size(causes); ++c) {
    SCOPED_TRACE(c);
    World w(options());
    PhysicsWorld::of(w);
    GameObject& ground = w.createObject("floor");
    ground.transform().setPosition({0, -0.5f, 0});
    ground.addComponent<BoxCollider>().setSize({200, 1, 200});
    Rigidbody& broken = addWheeledAssembly(w, {-3, 0.6f, 0}, 0.25f);
    Rigidbody& control = addWheeledAssembly(w, {3, 0.6f, 0}, 0.25f);
    w.runFrames(50);
    causes[c](broken);
    w.runFrames(5);
    EXPECT_TRUE(w.log().contains("went non-finite or out of range", LogLevel::Warning));
    for (ConfigurableJoint* j : wheelJoints(broken)) j->targetPosition = Vec3::zero();
    // Back on its wheels where it started, as the game's respawn puts a bike.
    broken.transform().setPosition({-3, 0.6f, 0});
    broken.transform().setRotation(Quat::identity());
    for (auto* wheel : broken.transform().children()) {
      wheel->setLocalPosition({0, -0.25f, wheel->localPosition().z > 0 ? 0.7f : -0.7f});
      wheel->setLocalRotation(Quat::identity());
    }
    w.runFrames(100);
    for (int i = 0; i < 100; ++i) {
      broken.addForce({0, 0, 600});
      control.addForce({0, 0, 600});
      w.runFrames(1);
    }
    ASSERT_TRUE(broken.position().isFinite());
    EXPECT_GT(control.position().z, 5) << "the push moves a bike";
    EXPECT_NEAR(broken.position().z, control.position().z, 0.25f);
    EXPECT_NEAR(broken.position().y, control.position().y, 0.05f);
    // The wheels sit on the body as the control's do: their joints hold again.
    for (std::size_t i = 0; i < 2; ++i) {
      auto local = [i](Rigidbody& bike) {
        return bike.transform().inverseTransformPoint(bike.transform().children()[i]->position());
      };
      EXPECT_LT(distance(local(broken), local(control)), 0.01f) << "wheel " << i;
    }
  }
}

TEST_F(JointTest, SettingTheAxisRecapturesTheFrames) {
  Rigidbody& root = dynamicBox({0, 3, 0}, {1, 0.4f, 2}, 20);
  root.setKinematic(true);
  Rigidbody& wheel = dynamicSphere({0, 3, 1}, 0.3f, 2, &root.gameObject());
  wheel.setUseGravity(false);
  auto& j = wheel.gameObject().addComponent<ConfigurableJoint>();
  j.setConnectedBody(&root);
  j.xMotion = j.yMotion = j.zMotion = M::Locked;
  j.angularYMotion = j.angularZMotion = M::Locked;  // spins about x only
  steps(3);
  // Steer: turn the wheel about y, then re-capture; the lock keeps the new heading.
  wheel.transform().setRotation(Quat::angleAxis(25, Vec3::up()));
  j.setAxis(Vec3::right());
  steps(30);
  EXPECT_LT(angle(wheel.rotation(), Quat::angleAxis(25, Vec3::up())), 1.0f);
  EXPECT_NEAR(distance(wheel.position(), Vec3{0, 3, 1}), 0, 0.01f);
}

}  // namespace
}  // namespace motorua::test
