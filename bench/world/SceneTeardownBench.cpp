// Cost of tearing down the game scene: the whole city with the solo rider's bike, a few frames
// after it loaded, as a return to the menu or the end of the game leaves it.

#include <benchmark/benchmark.h>

#include <memory>

#include "platform/core/World.h"
#include "testkit/game/Bikes.h"

namespace motorua {
namespace {

void BM_GameSceneTeardown(benchmark::State& state) {
  std::size_t objects = 0, roots = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto device = std::make_unique<test::GameDevice>(test::soloGameSetup());
    device->world->runFrames(10);
    objects = 0;
    roots = device->world->roots().size();
    std::vector<GameObject*> open(device->world->roots().begin(), device->world->roots().end());
    while (!open.empty()) {
      GameObject* go = open.back();
      open.pop_back();
      ++objects;
      for (auto* ch : go->transform().children()) open.push_back(&ch->gameObject());
    }
    state.ResumeTiming();
    device->world.reset();
  }
  state.counters["objects"] = static_cast<double>(objects);
  state.counters["roots"] = static_cast<double>(roots);
}
BENCHMARK(BM_GameSceneTeardown)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace
}  // namespace motorua

BENCHMARK_MAIN();
