// Cost of one thrown rider: every follower's after-frame drive update of its ragdoll plus one
// physics step with all its joints driven, on the test track alone and beside the fallen bike;
// and the step with the bike standing and no ragdoll, for comparison.

#include <benchmark/benchmark.h>

#include <vector>

#include "platform/physics/PhysicsWorld.h"
#include "rider/MotoRagdollJointConfig.h"
#include "rider/MotoStatus.h"
#include "testkit/game/Bikes.h"

namespace motorua {
namespace {

/// A rider thrown on the test track; `alone` takes the fallen bike away once the ragdoll has
/// had its first frame, so the step simulates the ground and the ragdoll only.
void thrownRagdoll(benchmark::State& state, bool alone) {
  test::DeviceSetup setup = test::gameSetup();
  setup.frameDelta = World::kPhysicsStep;
  test::GameDevice device(setup);
  device.host();
  MotoController& bike = test::spawnBike(device, 0, {0, 0.3f, 0});
  World& world = *device.world;
  world.runFrames(10);
  auto& status = *bike.gameObject().getComponent<MotoStatus>();
  status.dislodged.set(true);
  world.runFrames(30);  // thrown, posed and falling
  Ref<GameObject> ragdoll = status.instantiatedRagdoll;
  if (!ragdoll) return state.SkipWithError("no ragdoll was thrown");
  if (alone) {
    status.instantiatedRagdoll.reset();  // so the bike leaves it behind
    world.destroy(bike.gameObject());
    world.frame();
  }
  std::vector<MotoRagdollJointConfig*> followers =
      ragdoll->getComponentsInChildren<MotoRagdollJointConfig>();
  PhysicsWorld& physics = PhysicsWorld::of(world);
  for (auto _ : state) {
    for (auto* f : followers) f->onAfterFrame();
    physics.onStage(Stage::PhysicsSimulate);
  }
  state.counters["joints"] = double(followers.size());
  state.counters["bodies"] = double(physics.bodyCount());
}

void BM_ThrownRagdollFollowersAndStep(benchmark::State& state) {
  thrownRagdoll(state, true);
}
BENCHMARK(BM_ThrownRagdollFollowersAndStep)->Unit(benchmark::kMicrosecond);

void BM_ThrownRagdollBesideItsBike(benchmark::State& state) {
  thrownRagdoll(state, false);
}
BENCHMARK(BM_ThrownRagdollBesideItsBike)->Unit(benchmark::kMicrosecond);

// The same step with the bike standing and no ragdoll: what the track and the bike cost alone.
void BM_StepWithoutARagdoll(benchmark::State& state) {
  test::DeviceSetup setup = test::gameSetup();
  setup.frameDelta = World::kPhysicsStep;
  test::GameDevice device(setup);
  device.host();
  test::spawnBike(device, 0, {0, 0.3f, 0});
  device.world->runFrames(40);
  PhysicsWorld& physics = PhysicsWorld::of(*device.world);
  for (auto _ : state) physics.onStage(Stage::PhysicsSimulate);
}
BENCHMARK(BM_StepWithoutARagdoll)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace motorua

BENCHMARK_MAIN();
