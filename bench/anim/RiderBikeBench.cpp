// Cost per rider per frame of animation plus inverse kinematics for the rider of the default
// bike, as the game builds it from content: its animator blending the riding clips, its rig of
// nine constraints, the procedural pose that sets their weights and targets, and the hands.
// Aim: under 20 us per rider.

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "bike/BikeTypes.h"
#include "bike/HandController.h"
#include "bike/MotoController.h"
#include "bike/MotoProceduralIKHandler.h"
#include "platform/anim/AnimSystem.h"
#include "platform/net/NetworkManager.h"
#include "platform/physics/Physics.h"
#include "platform/render/RenderWorld.h"
#include "platform/ui/UiTypes.h"

// Heap allocations so far (AllocCount.cpp).
long allocationCount();

namespace motorua {
namespace {

void BM_DefaultBikeRider(benchmark::State& state) {
  World w;
  registerPhysicsTypes(w.types());
  registerNetTypes(w.types());
  registerUiTypes(w.types());
  registerRenderTypes(w.types());
  registerBikeTypes(w.types());
  if (!w.loadSceneNow("TestTrack")) {
    state.SkipWithError("the test track did not load");
    return;
  }
  GameObject& net = w.createObject("NetworkManager");
  net.setTag("MultiplayerObj");
  auto& manager = net.addComponent<NetworkManager>();
  manager.setConnectionData("127.0.0.1", 0);
  if (!manager.startHost()) {
    state.SkipWithError("no host");
    return;
  }
  std::vector<MotoProceduralIKHandler*> riders;
  std::vector<HandController*> hands;
  for (int i = 0; i < state.range(0); ++i) {
    auto made =
        manager.spawnTemplate(TemplateRef{"Moto"}, 0, {3.0f * i, 0.3f, 0}, Quat::identity(), true);
    if (!made) {
      state.SkipWithError(made.error().c_str());
      return;
    }
    made.value()->getComponent<MotoController>()->setEnabled(false);
    riders.push_back(made.value()->getComponentInChildren<MotoProceduralIKHandler>());
    for (auto* h : made.value()->getComponentsInChildren<HandController>()) hands.push_back(h);
  }
  w.runFrames(2);  // starts, binds bones and rigs
  AnimSystem& anim = *w.system<AnimSystem>();
  float t = 0;
  long allocationsBefore = allocationCount();
  for (auto _ : state) {
    t += 1.0f / 60;
    for (MotoProceduralIKHandler* ik : riders) {
      (void)ik->leanSidewaysAngle.set(40 * std::sin(t));
      ik->onFrame();
    }
    anim.onStage(Stage::Animation);
    anim.onStage(Stage::InverseKinematics);
    for (HandController* h : hands) h->onAfterFrame();
  }
  state.counters["allocs_per_frame"] =
      double(allocationCount() - allocationsBefore) / double(state.iterations());
  state.counters["per_rider"] =
      benchmark::Counter(double(state.iterations() * state.range(0)),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DefaultBikeRider)->Arg(1)->Arg(16)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace motorua

BENCHMARK_MAIN();
