// The physics step for N jointed three-body assemblies (a box body with two sphere wheels on
// configurable joints with sprung travel) resting and rolling on a box floor.
// Counter "per_assembly" is the step time divided by N.

#include <benchmark/benchmark.h>

#include <cmath>

#include "platform/core/World.h"
#include "platform/physics/Physics.h"
#include "platform/physics/tests/Assembly.h"

namespace motorua {
namespace {

// Rocks the assembly back and forth so nothing falls asleep and the wheels keep rolling.
class Rocker : public Component {
 public:
  Rigidbody* body = nullptr;
  void onPhysicsStep() override {
    body->addForce({0, 0, 600 * std::sin(float(world().time()) * 2.0f)});
  }
};

void addAssembly(World& world, Vec3 at) {
  Rigidbody& rb = test::addWheeledAssembly(world, at, 0.3f);
  rb.gameObject().addComponent<Rocker>().body = &rb;
}

void PhysicsStep(benchmark::State& state) {
  const int n = int(state.range(0));
  WorldOptions o;
  o.frameDelta = World::kPhysicsStep;  // one physics step per frame
  World world(o);
  PhysicsWorld::of(world);
  GameObject& floor = world.createObject("floor");
  floor.transform().setPosition({0, -0.5f, 0});
  floor.addComponent<BoxCollider>().setSize({400, 1, 400});
  for (int i = 0; i < n; ++i)
    addAssembly(world, {float(i % 8) * 3 - 10.5f, 0.65f, float(i / 8) * 4});
  world.runFrames(50);  // settle on the springs
  for (auto _ : state) world.frame();
  state.counters["per_assembly"] = benchmark::Counter(
      double(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(PhysicsStep)->Arg(1)->Arg(8)->Arg(32)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace motorua

BENCHMARK_MAIN();
