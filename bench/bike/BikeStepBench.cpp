// Cost of the owner's physics step of MotoController, per bike, with 1, 8 and 32 bikes riding
// on the test track. Only the bikes' own step is timed; the World's frame (the physics
// simulation included) runs between samples.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "bike/BikeTypes.h"
#include "bike/MotoController.h"
#include "platform/core/World.h"
#include "platform/net/NetworkManager.h"
#include "platform/physics/Physics.h"
#include "platform/render/RenderWorld.h"
#include "platform/ui/UiTypes.h"

namespace motorua {
namespace {

class NoChat : public ChatPanel {
 public:
  void MessageAppend(std::string_view) override {}
};
class Camera : public ChaseCamera {};

struct Track {
  std::unique_ptr<World> world;
  std::vector<MotoController*> bikes;

  explicit Track(int n) {
    WorldOptions o;
    o.frameDelta = World::kPhysicsStep;  // one physics step per frame
    world = std::make_unique<World>(o);
    registerPhysicsTypes(world->types());
    registerNetTypes(world->types());
    registerUiTypes(world->types());
    registerRenderTypes(world->types());
    registerBikeTypes(world->types());
    if (!world->loadSceneNow("TestTrack")) std::abort();
    world->createObject("Console").addComponent<NoChat>();
    world->findWithTag("MainCamera")->addComponent<Camera>();
    auto& nm = world->createObject("NetworkManager").addComponent<NetworkManager>();
    nm.setConnectionData("127.0.0.1", 0);
    if (!nm.startHost().ok()) std::abort();
    for (int i = 0; i < n; ++i) {
      Vec3 at{-105.0f + 30.0f * float(i % 8), 0.3f, -120.0f + 30.0f * float(i / 8)};
      auto made = nm.spawnTemplate(TemplateRef{"Moto"}, 0, at, Quat::identity(), true);
      if (!made.ok()) std::abort();
      bikes.push_back(made.value()->getComponent<MotoController>());
    }
    world->frame();  // start
    // The World no longer calls the bikes; the benchmark does, once per physics step.
    for (auto* m : bikes) m->setEnabled(false);
  }

  /// The driving controls' writes: circles at about 12 m/s, every fourth bike on a wheelie.
  void input() {
    for (size_t i = 0; i < bikes.size(); ++i) {
      MotoController& m = *bikes[i];
      float accel = m.GetSpeed() < 12 ? 2.0f : 0.0f;
      m.customAccelerationAxis = accel;
      (void)m.rawCustomAccelerationAxis.set(accel);
      m.customSteerAxis = 0.4f;
      (void)m.customLeanAxis.set(0.4f);
      m.wheelieInput = i % 4 == 3 && m.GetSpeed() > 8;
    }
  }
  void rest() {
    for (auto* m : bikes) {
      m->onFrame();
      m->onAfterFrame();
    }
    world->frame();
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
