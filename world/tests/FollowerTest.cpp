// The follower bike: it drives toward the first other bike, slowing near it and stopping at
// its stop distance, faces it with its lean, keeps to the ground and never needs a rigid body.

#include <gtest/gtest.h>

#include "platform/audio/AudioSource.h"
#include "platform/physics/Rigidbody.h"
#include "world/MotoSeguir.h"
#include "world/tests/WorldKit.h"

namespace motorua::test {
namespace {

// Writes the scene as JSON: a target tagged "Moto", then the follower with its sound and wheels.
// The text has no comma at its end, so a caller can put further objects in front of it.
std::string followScene(Vec3 target, float speed = 5, Vec3 from = {0, 0.5f, 0}) {
  auto v = [](Vec3 p) {
    return "[" + std::to_string(p.x) + ", " + std::to_string(p.y) + ", " + std::to_string(p.z) +
           "]";
  };
  return R"({"name": "Alvo", "tag": "Moto", "position": )" + v(target) + R"(},
    {"name": "Seguidor", "position": )" +
         v(from) + R"(, "components": [
      {"type": "AudioSource", "clip": "sound/motor.wav", "loop": true},
      {"type": "MotoSeguir", "velocidade": )" +
         std::to_string(speed) + R"(, "rodaFrontal": "Seguidor/RodaF",
       "rodaTraseira": "Seguidor/RodaT", "audioSource": "Seguidor"}],
     "children": [{"name": "RodaF", "position": [0, 0, 0.7]}, {"name": "RodaT", "position": [0, 0, -0.7]}]})";
}

class Follower : public ::testing::Test {
 protected:
  ContentDir dir;
  std::unique_ptr<World> world;
  // With the default frame of 0.1 s, a follower at speed 5 covers 0.5 m in a frame at full speed.
  void open(const std::string& objects, double frameDelta = 0.1) {
    world = sceneWorld(dir, "Follow", objects, frameDelta);
  }
  Transform& follower() { return object(*world, "Seguidor").transform(); }
  Transform& target() { return object(*world, "Alvo").transform(); }
  bool sounding() { return object(*world, "Seguidor").getComponent<AudioSource>()->isPlaying(); }
};

struct StepCase {
  float distance;
  float step;  // metres in one 0.1 s frame
};

class StepTable : public Follower, public ::testing::WithParamInterface<StepCase> {};

TEST_P(StepTable, SlowsNearTheTargetAndStopsAtTheStopDistance) {
  // The follower starts at z 0, so after one frame its z is the length of the step itself.
  open(followScene({0, 0.5f, GetParam().distance}));
  world->frame();
  EXPECT_NEAR(follower().position().z, GetParam().step, 1e-4f);
  EXPECT_NEAR(follower().position().y, 0.5f, 0.05f) << "on the ground, 0.5 up";
  EXPECT_TRUE(sounding()) << "moving or stopped, the engine sounds";
}

// Full speed is 5 m/s × 0.1 s = 0.5 m. At 3 m the step is half of that, and at 2 m or less it is
// zero, which fits a slope from full speed at 4 m down to rest at 2 m.
INSTANTIATE_TEST_SUITE_P(Follower, StepTable,
                         ::testing::Values(StepCase{10, 0.5f}, StepCase{4, 0.5f},
                                           StepCase{3, 0.25f}, StepCase{2, 0}, StepCase{1, 0}));

TEST_F(Follower, ChasesItsTargetThroughTwoTurnsOnTheGroundWithoutARigidBody) {
  open(followScene({0, 0.5f, 6}), 1.0 / 30);
  // The target rides 30 m north, 30 m east and 30 m north again at 4 m/s, then stops.
  Vec3 p{0, 0.5f, 6};
  // The target moves 4/30 m in each frame of 1/30 s, about 225 frames per leg. It is slower than
  // the follower's 5 m/s, so the gap has to stay bounded even through the turns.
  for (auto [dir, metres] : {std::pair{Vec3{0, 0, 1}, 30.f}, std::pair{Vec3{1, 0, 0}, 30.f},
                             std::pair{Vec3{0, 0, 1}, 30.f}}) {
    target().setRotation(Quat::lookRotation(dir));
    for (float done = 0; done < metres; done += 4.0f / 30) {
      p = p + dir * (4.0f / 30);
      target().setPosition(p);
      world->frame();
      ASSERT_NEAR(follower().position().y, 0.5f, 0.05f);
      ASSERT_LT(distance(follower().position(), p), 8) << "kept up";
    }
  }
  world->runFor(3);
  // The stop distance is 2 m; the extra centimetre allows for the slowing approach and rounding.
  EXPECT_LE(distance(follower().position(), p), 2.01f);
  EXPECT_GT(follower().position().x, 25) << "went east with the target";
  // deltaAngle wraps around, so a heading of 359 counts as one degree off north, not 359.
  EXPECT_NEAR(deltaAngle(follower().eulerAngles().y, 0), 0, 10) << "facing north at the end";
  EXPECT_EQ(object(*world, "Seguidor").getComponent<Rigidbody>(), nullptr);
  EXPECT_EQ(world->system<PhysicsWorld>()->bodyCount(), 0);
}

TEST_F(Follower, LeansWithItsTargetAndKeepsItsPoseWhileStopped) {
  open(followScene({0, 0.5f, 10}));
  target().setEulerAngles({0, 0, 20});
  world->frame();
  Vec3 e = follower().eulerAngles();
  EXPECT_NEAR(e.z, 20, 0.01f);
  EXPECT_NEAR(deltaAngle(e.x, 0), 0, 0.01f) << "never pitches";
  // One metre is inside the stop distance, so the new lean of 40 must not be copied while the
  // follower stands.
  target().setPosition(follower().position() + Vec3{0, 0, 1});
  target().setEulerAngles({0, 0, 40});
  Quat before = follower().rotation();
  world->frame();
  EXPECT_TRUE(nearRot(follower().rotation(), before, 1e-4));
}

TEST_F(Follower, FollowsTheFirstOtherBikeUntilItGoesThenFindsTheNext) {
  // Alvo2 comes first in the scene, so it is the first other bike although it is farther away, 40
  // m against 30 m.
  open(R"({"name": "Alvo2", "tag": "Moto", "position": [40, 0.5, 0]},)" +
       followScene({0, 0.5f, 30}));
  object(*world, "Seguidor").setTag("Moto");  // its own tag does not make it its own target
  world->frame();
  MotoSeguir& f = *object(*world, "Seguidor").getComponent<MotoSeguir>();
  EXPECT_EQ(f.alvo(), &object(*world, "Alvo2").transform());
  world->destroy(object(*world, "Alvo2"));
  // The destroyed target needs a moment to be noticed and the search to run again, so the next one
  // is checked after two frames.
  world->runFrames(2);
  EXPECT_EQ(f.alvo(), &target());
  world->destroy(object(*world, "Alvo"));
  world->runFrames(3);
  // The position is taken only after a few frames without a target, so the comparison covers a
  // follower that has already come to rest.
  Vec3 at = follower().position();
  world->runFrames(3);
  EXPECT_EQ(follower().position(), at) << "nothing to follow: it stands";
  EXPECT_GE(world->log().count("Nenhuma outra moto encontrada com a tag Moto"), 3u);
}

TEST_F(Follower, AtSpeedZeroItOnlyTurnsAndIsLiftedOutOfTheGround) {
  // The target lies 10 m off to the side and the follower starts sunk to y -0.3, so one frame
  // shows the turn and the lift while speed 0 keeps x at 0.
  open(followScene({10, 0.5f, 0}, 0, {0, -0.3f, 0}));
  world->frame();
  EXPECT_NEAR(follower().position().x, 0, 1e-5f);
  EXPECT_NEAR(follower().position().y, 0.5f, 0.05f) << "snapped while it turns";
  EXPECT_GT(follower().eulerAngles().y, 1) << "turning toward the target";
  // One metre away the follower counts as stopped, which tests the lift apart from the turning
  // case above.
  target().setPosition({1, 0.5f, 0});
  follower().setPosition({0, -0.2f, 0});
  world->frame();
  EXPECT_NEAR(follower().position().y, 0.5f, 0.05f) << "lifted out while stopped";
  // The correction works upwards only: from y 2, in the air, a stopped follower stays where it is.
  follower().setPosition({0, 2, 0});
  world->frame();
  EXPECT_NEAR(follower().position().y, 2, 1e-4f) << "never lowered while stopped";
}

}  // namespace
}  // namespace motorua::test
