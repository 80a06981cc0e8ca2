// Cost per rider per frame of animation plus inverse kinematics for the rider of the default
// bike, as the game builds it from content: its animator blending the riding clips, its rig of
// nine constraints, the procedural pose that sets their weights and targets, and the hands.
// Aim: under 20 us per rider.

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "bike/HandController.h"
#include "bike/MotoController.h"
#include "bike/MotoProceduralIKHandler.h"
#include "platform/anim/AnimSystem.h"
#include "testkit/AllocationCounter.h"
#include "testkit/game/Bikes.h"

namespace motorua {
namespace {

void BM_DefaultBikeRider(benchmark::State& state) {
  std::vector<MotoProceduralIKHandler*> riders;
  std::vector<HandController*> hands;
  std::unique_ptr<test::GameDevice> device;
  try {
    device = std::make_unique<test::GameDevice>(test::gameSetup("TestTrack", false));
    device->host();
    for (int i = 0; i < state.range(0); ++i) {
      MotoController& m = test::spawnBike(*device, 0, {3.0f * i, 0.3f, 0});
      m.setEnabled(false);
      riders.push_back(m.gameObject().getComponentInChildren<MotoProceduralIKHandler>());
      for (auto* h : m.gameObject().getComponentsInChildren<HandController>()) hands.push_back(h);
    }
  } catch (const test::KitError& e) {
    return state.SkipWithError(e.what());
  }
  World& w = *device->world;
  w.runFrames(2);  // starts, binds bones and rigs
  AnimSystem& anim = *w.system<AnimSystem>();
  float t = 0;
  long allocationsBefore = test::allocationCount();
  for (auto _ : state) {
    t += 1.0f / 60;
    for (MotoProceduralIKHandler* ik : riders) {
      ik->leanSidewaysAngle.set(40 * std::sin(t));
      ik->onFrame();
    }
    anim.onStage(Stage::Animation);
    anim.onStage(Stage::InverseKinematics);
    for (HandController* h : hands) h->onAfterFrame();
  }
  state.counters["allocs_per_frame"] =
      double(test::allocationCount() - allocationsBefore) / double(state.iterations());
  state.counters["per_rider"] =
      benchmark::Counter(double(state.iterations() * state.range(0)),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DefaultBikeRider)->Arg(1)->Arg(16)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace motorua

BENCHMARK_MAIN();
