// Cost of one frame of the engine for N objects, each with a behaviour that does a little
// work every frame and every physics step, and of tearing such a World down.

#include <benchmark/benchmark.h>

#include <memory>

#include "platform/core/World.h"

namespace motorua {
namespace {

class Spinner : public Component {
 public:
  float angle = 0, speed = 0;
  void onFrame() override { angle += 30.0f * float(world().deltaTime()); }
  void onPhysicsStep() override { speed = speed * 0.99f + 0.1f; }
};

void BM_Frame(benchmark::State& state) {
  World w;
  for (int i = 0; i < state.range(0); ++i) w.createObject("o").addComponent<Spinner>();
  w.frame(1.0 / 60);  // starts run in the first frame
  for (auto _ : state) w.frame(1.0 / 60);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Frame)->Arg(1000)->Unit(benchmark::kMicrosecond);

// Tearing down a World of N objects: a tenth of them roots, each with nine children, every
// object with a behaviour.
void BM_Teardown(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto w = std::make_unique<World>();
    for (int i = 0; i < state.range(0) / 10; ++i) {
      GameObject& root = w->createObject("root");
      root.addComponent<Spinner>();
      for (int k = 0; k < 9; ++k) w->createObject("child", &root).addComponent<Spinner>();
    }
    w->frame(1.0 / 60);
    state.ResumeTiming();
    w.reset();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Teardown)->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace motorua

BENCHMARK_MAIN();
