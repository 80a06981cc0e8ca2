// Cost of the bike's whole physics step (every bike's controller, the joint drives, the
// integration and Bullet's solve) and of the whole headless frame, per bike, with 1, 8, 32 and
// 128 bikes on the test track's flat floor. Each run rides a fixed number of steps after a fixed
// run-up, one step per frame, so every bike count measures the same part of the ride:
//   Weave:   bikes 8 m apart, 0.7 throttle, from 3 s a sinusoidal steer;
//   Circles: bikes 30 m apart circling at about 12 m/s, every fourth one slower on a wheelie.
// A run fails (and the program exits with 1) when a bike fell over or left the ground: a ride
// that is not a ride measures nothing.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

#include "bike/MotoController.h"
#include "platform/core/World.h"
#include "platform/physics/PhysicsWorld.h"
#include "testkit/game/Bikes.h"

namespace motorua {
namespace {

using Clock = std::chrono::steady_clock;

bool g_failed = false;

/// Stamps the start of each physics step: created before every bike, it is called first.
class StepStart : public Component {
 public:
  Clock::time_point at;
  std::uint64_t raysAt = 0;
  void onPhysicsStep() override {
    raysAt = PhysicsWorld::of(world()).rayCount();
    at = Clock::now();
  }
};

/// Adds up the physics steps: added after the physics system, it runs once the solve is done.
class StepEnd : public WorldSystem {
 public:
  explicit StepEnd(StepStart& s) : start(s) {}
  void onStage(Stage s) override {
    if (s != Stage::PhysicsSimulate) return;
    seconds += std::chrono::duration<double>(Clock::now() - start.at).count();
    rays += PhysicsWorld::of(start.world()).rayCount() - start.raysAt;
  }
  StepStart& start;
  double seconds = 0;
  std::uint64_t rays = 0;
};

enum class Pattern { Weave, Circles };

struct Track {
  test::GameDevice device;
  Pattern pattern;
  StepStart* start = nullptr;
  StepEnd* end = nullptr;
  std::vector<MotoController*> bikes;
  int fallen = 0, offGround = 0;  // bikes, at the worst check

  Track(int n, Pattern p) : device(oneStepPerFrame()), pattern(p) {
    device.host();
    start = &world().createObject("StepStart").addComponent<StepStart>();
    end = &world().addSystem<StepEnd>(*start);
    for (int i = 0; i < n; ++i) bikes.push_back(&test::spawnBike(device, 0, place(i)));
    world().frame();  // start
  }
  static test::DeviceSetup oneStepPerFrame() {
    test::DeviceSetup s = test::gameSetup();
    s.frameDelta = World::kPhysicsStep;
    return s;
  }
  World& world() { return *device.world; }

  /// Weave: rows of 16, 8 m apart, at the floor's near edge, heading +z. Circles: rows of 12,
  /// 30 m apart, leaving out the places within 25 m of the ramp and the kerb.
  Vec3 place(int i) const {
    if (pattern == Pattern::Weave)
      return {-60.0f + 8.0f * float(i % 16), 0.3f, -190.0f + 8.0f * float(i / 16)};
    const Vec3 obstacles[] = {{-30, 0.3f, 0}, {30, 0.3f, 20}};
    for (int slot = 0;; ++slot) {
      Vec3 at{-180.0f + 30.0f * float(slot % 12), 0.3f, -180.0f + 30.0f * float(slot / 12)};
      bool clear = true;
      for (Vec3 o : obstacles) clear = clear && distance(at, o) >= 25;
      if (clear && i-- == 0) return at;
    }
  }

  /// The driving controls' writes before a frame.
  void input() {
    double t = world().time();
    for (size_t i = 0; i < bikes.size(); ++i) {
      MotoController& m = *bikes[i];
      if (pattern == Pattern::Weave) {
        float steer = t < 3 ? 0.0f : 0.4f * float(std::sin(2 * kPi * (t - 3) / 4));
        test::setInput(m, {0.7f, steer, steer});
      } else {
        // The wheelie riders circle wider and slower, as a rider holding a wheelie would.
        bool wheelie = i % 4 == 3;
        float steer = wheelie ? 0.2f : 0.4f;
        float speed = wheelie ? 9.0f : 12.0f;
        test::setInput(
            m, {m.GetSpeed() < speed ? 2.0f : 0.0f, steer, steer, wheelie && m.GetSpeed() > 7});
      }
    }
  }

  void frame() {
    input();
    world().frame();
  }

  /// Counts the bikes that lie over or have both wheels off the floor.
  void check() {
    int f = 0, o = 0;
    for (auto* m : bikes) {
      float ground = 0.45f;  // a wheel centre above this is off the floor
      bool fell = MotoController::tiltOf(m->transform().rotation()) > 60;
      bool off = m->motoGeometry.fPhysicsWheel->transform().position().y > ground &&
                 m->motoGeometry.rPhysicsWheel->transform().position().y > ground;
      bool under = m->transform().position().y < -1;  // rode off the floor's edge
      f += fell;
      o += off || under;
    }
    fallen = std::max(fallen, f);
    offGround = std::max(offGround, o);
  }
};

constexpr int kRunUpSteps = 100;  // 2 s: under way, before anything is timed

void BM_BikePhysicsStep(benchmark::State& state, Pattern pattern) {
  int n = int(state.range(0));
  Track track(n, pattern);
  for (int i = 0; i < kRunUpSteps; ++i) track.frame();
  track.end->seconds = 0;
  track.end->rays = 0;
  std::uint64_t raysBefore = PhysicsWorld::of(track.world()).rayCount();
  double frames = 0;
  for (auto _ : state) {
    track.input();
    auto t0 = Clock::now();
    track.world().frame();
    double s = std::chrono::duration<double>(Clock::now() - t0).count();
    frames += s;
    state.SetIterationTime(s);
    if (state.iterations() % 25 == 0) track.check();
  }
  track.check();
  double steps = double(state.iterations()) * n;
  state.counters["step_us_per_bike"] = track.end->seconds * 1e6 / steps;
  state.counters["frame_us_per_bike"] = frames * 1e6 / steps;
  // One step per frame: the rays a bike casts in its step, and in the rest of its frame.
  double rays = double(PhysicsWorld::of(track.world()).rayCount() - raysBefore);
  state.counters["rays_step_per_bike"] = double(track.end->rays) / steps;
  state.counters["rays_frame_per_bike"] = (rays - double(track.end->rays)) / steps;
  state.counters["bikes"] = n;
  state.counters["fallen"] = track.fallen;
  state.counters["off_ground"] = track.offGround;
  if (track.fallen > 0 || track.offGround > 0) {
    g_failed = true;
    char why[96];
    std::snprintf(why, sizeof why, "of %d bikes %d fell over and %d left the ground", n,
                  track.fallen, track.offGround);
    state.SkipWithError(why);
  }
}

constexpr int kTimedSteps = 300;  // 6 s of the ride

BENCHMARK_CAPTURE(BM_BikePhysicsStep, Weave, Pattern::Weave)
    ->Arg(1)
    ->Arg(8)
    ->Arg(32)
    ->Arg(128)
    ->Iterations(kTimedSteps)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_BikePhysicsStep, Circles, Pattern::Circles)
    ->Arg(1)
    ->Arg(8)
    ->Arg(32)
    ->Arg(128)
    ->Iterations(kTimedSteps)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace motorua

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  if (motorua::g_failed)
    std::fprintf(stderr, "a ride failed: a bike fell over or left the ground\n");
  return motorua::g_failed ? 1 : 0;
}
