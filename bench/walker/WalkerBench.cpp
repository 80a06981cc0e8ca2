// Cost of one walker per frame: its controller move (input, one collide-and-slide move, the
// figure's turn, the animator's parameters), its follow camera (orbit and the obstruction
// ray) and its animator's evaluation, with the content's walker template walking a wide
// circle: on the test track, and in the city among its street and building meshes.

#include <benchmark/benchmark.h>

#include "platform/anim/Animator.h"
#include "platform/input/Input.h"
#include "platform/walker/ThirdPersonWalker.h"
#include "testkit/game/Bikes.h"

namespace motorua {
namespace {

void walkerFrame(benchmark::State& state, test::GameDevice& device, Vec3 at, bool running) {
  World& world = *device.world;
  auto made = world.instantiate(TemplateRef{"Walker"}, at, Quat::identity());
  if (!made) return state.SkipWithError(made.error().c_str());
  GameObject& root = *made.value();
  auto& walker = *root.getComponent<ThirdPersonWalker>();
  auto& camera = *walker.followCamera;
  Animator& animator = *walker.animator;
  Input& input = world.systemOrAdd<Input>();
  input.keyDown(Key::W);
  if (running) input.keyDown(Key::LeftShift);
  world.runFrames(60);  // started, landed and up to speed
  const float dt = float(world.deltaTime());
  for (auto _ : state) {
    camera.orbit(0.3f, 0);  // a circle of about 60 m at walk speed
    walker.onFrame();
    animator.evaluate(dt);
    camera.onAfterFrame();
  }
  state.counters["speed"] = walker.speed();
  state.counters["grounded"] = walker.grounded ? 1 : 0;
}

void BM_WalkerFrameWalking(benchmark::State& state) {
  test::GameDevice device(test::gameSetup("TestTrack"));
  walkerFrame(state, device, {0, 0, 0}, false);
}
BENCHMARK(BM_WalkerFrameWalking)->Unit(benchmark::kMicrosecond);

void BM_WalkerFrameRunning(benchmark::State& state) {
  test::GameDevice device(test::gameSetup("TestTrack"));
  walkerFrame(state, device, {0, 0, 0}, true);
}
BENCHMARK(BM_WalkerFrameRunning)->Unit(benchmark::kMicrosecond);

// From the crossing at the origin, the circle passes kerbs and the fronts of buildings.
void BM_WalkerFrameInTheCity(benchmark::State& state) {
  test::GameDevice device(test::soloGameSetup());
  walkerFrame(state, device, {3, 0.2f, 3}, false);
}
BENCHMARK(BM_WalkerFrameInTheCity)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace motorua

BENCHMARK_MAIN();
