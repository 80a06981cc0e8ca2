// Cost of one frame of the engine for N objects, each with a behaviour that does a little
// work every frame and every physics step.

#include <benchmark/benchmark.h>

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

}  // namespace
}  // namespace motorua

BENCHMARK_MAIN();
