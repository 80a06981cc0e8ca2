// Cost of one frame of the game scene on the headless runner: the whole city (its static
// colliders, lamps, stations, points and managers) with one bike, got on from the start on
// foot, riding up a street, one physics step per frame so every sample holds a step. The bike
// holds about 10 m/s from its throttle button, as a rider would. Once with the traffic
// switched off, once with 32 traffic vehicles on the road around the bike. "game s per s" is
// the real-time factor: game seconds run per second of the machine.

#include <benchmark/benchmark.h>

#include <algorithm>

#include "bike/MotoController.h"
#include "controls/MobileButtonHandler.h"
#include "platform/core/World.h"
#include "platform/traffic/TrafficSpawner.h"
#include "rider/DescerMoto.h"
#include "testkit/game/Bikes.h"
#include "world/TrafficToggleButton.h"

namespace motorua {
namespace {

struct City {
  test::GameDevice device;
  MotoController* bike = nullptr;
  MobileButtonHandler* throttle = nullptr;
  bool held = false;

  explicit City(int traffic) : device(setup()) {
    world().frame();
    auto* toggle = world().findObjectOfType<TrafficToggleButton>();
    if (toggle && toggle->trafficOn() != (traffic > 0)) toggle->OnClickToggle();
    world().frame();
    if (traffic > 0) {
      // Refilled quickly as the bike leaves vehicles behind, so that the count holds.
      auto* spawner = world().findObjectOfType<TrafficSpawner>();
      spawner->maxVehicles = traffic;
      spawner->spawnInterval = 0.05f;
    }
    bike = device.bikes().at(0);
    // The city starts on foot beside the bike: once the start is over, the get-on key.
    while (world().time() < 3.1) world().frame();
    world().findWithTag("DescerDaMoto")->getComponent<DescerMoto>()->GetOnMotto();
    throttle = bike->transform()
                   .find("DrivingControls/Forward")
                   ->gameObject()
                   .getComponent<MobileButtonHandler>();
    for (int i = 0; i < 150; ++i) step();  // under way first
    while (onRoad() < traffic && world().time() < 60) step();
  }
  int onRoad() {
    auto* spawner = world().findObjectOfType<TrafficSpawner>();
    return spawner ? static_cast<int>(spawner->vehicles().size()) : 0;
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
  City city(static_cast<int>(state.range(0)));
  int fewest = city.onRoad();
  for (auto _ : state) {
    city.step();
    fewest = std::min(fewest, city.onRoad());
  }
  state.counters["speed m/s"] = city.bike->GetSpeed();
  state.counters["objects"] = static_cast<double>(city.world().roots().size());
  state.counters["vehicles"] = fewest;  // the fewest on the road during the run
  state.counters["game s per s"] = benchmark::Counter(
      static_cast<double>(state.iterations()) * World::kPhysicsStep, benchmark::Counter::kIsRate);
}
// 900 frames: 18 s of riding, well inside the street before the city's edge; without traffic
// and with 32 vehicles.
BENCHMARK(BM_GameSceneFrameWithOneBike)
    ->Arg(0)
    ->Arg(32)
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(900)
    ->UseRealTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace
}  // namespace motorua

BENCHMARK_MAIN();
