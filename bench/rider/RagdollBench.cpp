// Cost of one thrown rider: every follower's after-frame drive update of its ragdoll plus one
// physics step with all its joints driven, on the test track beside the fallen bike; and the
// same step without a ragdoll, so the ragdoll's own share is the difference.

#include <benchmark/benchmark.h>

#include <vector>

#include "platform/physics/PhysicsWorld.h"
#include "rider/MotoRagdollJointConfig.h"
#include "rider/MotoStatus.h"
#include "testkit/game/Bikes.h"

namespace motorua {
namespace {

void BM_ThrownRagdollFollowersAndStep(benchmark::State& state) {
  test::DeviceSetup setup = test::gameSetup();
  setup.frameDelta = World::kPhysicsStep;
  test::GameDevice device(setup);
  device.host();
  MotoController& bike = test::spawnBike(device, 0, {0, 0.3f, 0});
  World& world = *device.world;
  world.runFrames(10);
  auto& status = *bike.gameObject().getComponent<MotoStatus>();
  (void)status.dislodged.set(true);
  world.runFrames(30);  // thrown, posed and falling
  GameObject* ragdoll = status.instantiatedRagdoll.get();
  if (!ragdoll) return state.SkipWithError("no ragdoll was thrown");
  std::vector<MotoRagdollJointConfig*> followers =
      ragdoll->getComponentsInChildren<MotoRagdollJointConfig>();
  PhysicsWorld& physics = PhysicsWorld::of(world);
  for (auto _ : state) {
    for (auto* f : followers) f->onAfterFrame();
    physics.onStage(Stage::PhysicsSimulate);
  }
  state.counters["joints"] = double(followers.size());
}
BENCHMARK(BM_ThrownRagdollFollowersAndStep)->Unit(benchmark::kMicrosecond);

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
