// Cost of one frame of the game scene on the headless runner: the whole city (its static
// colliders, lamps, stations, points and managers) with one bike riding up a street, one
// physics step per frame so every sample holds a step. The bike holds about 10 m/s from its
// throttle button, as a rider would.

#include <benchmark/benchmark.h>

#include "bike/MotoController.h"
#include "controls/MobileButtonHandler.h"
#include "platform/core/World.h"
#include "testkit/game/Bikes.h"

namespace motorua {
namespace {

struct City {
  test::GameDevice device;
  MotoController* bike = nullptr;
  MobileButtonHandler* throttle = nullptr;
  bool held = false;

  City() : device(setup()) {
    world().frame();
    bike = device.bikes().at(0);
    throttle = bike->transform()
                   .find("DrivingControls/Forward")
                   ->gameObject()
                   .getComponent<MobileButtonHandler>();
    for (int i = 0; i < 150; ++i) step();  // under way first
  }
  static test::DeviceSetup setup() {
    test::DeviceSetup s = test::soloGameSetup();
    s.frameDelta = World::kPhysicsStep;
    return s;
  }
  World& world() { return *device.world; }

  void step() {
    bool want = bike->GetSpeed() < 10;
    if (want != held) want ? throttle->onPointerDown({}) : throttle->onPointerUp({});
    held = want;
    world().frame();
  }
};

void BM_GameSceneFrameWithOneBike(benchmark::State& state) {
  City city;
  for (auto _ : state) city.step();
  state.counters["speed m/s"] = city.bike->GetSpeed();
  state.counters["objects"] = static_cast<double>(city.world().roots().size());
}
// 900 frames: 18 s of riding, well inside the street before the city's edge.
BENCHMARK(BM_GameSceneFrameWithOneBike)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(900)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace
}  // namespace motorua

BENCHMARK_MAIN();
