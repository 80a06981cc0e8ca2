// Cost of the owner's physics step of MotoController, per bike, with 1, 8 and 32 bikes riding
// on the test track. Only the bikes' own step is timed; the World's frame (the physics
// simulation included) runs between samples.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "bike/MotoController.h"
#include "platform/core/World.h"
#include "testkit/game/Bikes.h"

namespace motorua {
namespace {

struct Track {
  test::GameDevice device;
  std::vector<MotoController*> bikes;

  explicit Track(int n) : device(oneStepPerFrame()) {
    device.host();
    for (int i = 0; i < n; ++i) {
      Vec3 at{-105.0f + 30.0f * float(i % 8), 0.3f, -120.0f + 30.0f * float(i / 8)};
      bikes.push_back(&test::spawnBike(device, 0, at));
    }
    world().frame();  // start
    // The World no longer calls the bikes; the benchmark does, once per physics step.
    for (auto* m : bikes) m->setEnabled(false);
  }
  static test::DeviceSetup oneStepPerFrame() {
    test::DeviceSetup s = test::gameSetup();
    s.frameDelta = World::kPhysicsStep;
    return s;
  }
  World& world() { return *device.world; }

  /// The driving controls' writes: circles at about 12 m/s, every fourth bike on a wheelie.
  void input() {
    for (size_t i = 0; i < bikes.size(); ++i) {
      MotoController& m = *bikes[i];
      test::setInput(m,
                     {m.GetSpeed() < 12 ? 2.0f : 0.0f, 0.4f, 0.4f, i % 4 == 3 && m.GetSpeed() > 8});
    }
  }
  void rest() {
    for (auto* m : bikes) {
      m->onFrame();
      m->onAfterFrame();
    }
    world().frame();
  }
};

void BM_OwnerPhysicsStepPerBike(benchmark::State& state) {
  int n = int(state.range(0));
  Track track(n);
  for (int i = 0; i < 100; ++i) {  // under way first
    track.input();
    for (auto* m : track.bikes) m->onPhysicsStep();
    track.rest();
  }
  double total = 0;
  for (auto _ : state) {
    track.input();
    auto start = std::chrono::steady_clock::now();
    for (auto* m : track.bikes) m->onPhysicsStep();
    auto end = std::chrono::steady_clock::now();
    double s = std::chrono::duration<double>(end - start).count();
    total += s;
    state.SetIterationTime(s);
    track.rest();
  }
  state.counters["us_per_bike"] = total * 1e6 / (double(state.iterations()) * n);
  state.counters["bikes"] = n;
}
BENCHMARK(BM_OwnerPhysicsStepPerBike)
    ->Arg(1)
    ->Arg(8)
    ->Arg(32)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace motorua

BENCHMARK_MAIN();
