// The physics step for N jointed three-body assemblies (a box body with two sphere wheels on
// configurable joints with sprung travel) resting and rolling on a box floor.
// Counter "per_assembly" is the step time divided by N.

#include <benchmark/benchmark.h>

#include <cmath>

#include "platform/core/World.h"
#include "platform/physics/Physics.h"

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
  GameObject& body = world.createObject("bike");
  body.transform().setPosition(at);
  body.addComponent<BoxCollider>().setSize({0.4f, 0.3f, 1.4f});
  auto& rb = body.addComponent<Rigidbody>();
  rb.setMass(150);
  rb.setConstraints(RigidbodyConstraints::FreezeRotationZ);  // no lean: it stays up
  for (float z : {-0.7f, 0.7f}) {
    GameObject& wheel = world.createObject("wheel", &body);
    wheel.transform().setLocalPosition({0, -0.3f, z});
    wheel.addComponent<SphereCollider>().setRadius(0.32f);
    auto& wr = wheel.addComponent<Rigidbody>();
    wr.setMass(12);
    wr.setMaxAngularVelocity(kInfinity);
    auto& j = wheel.addComponent<ConfigurableJoint>();
    j.setConnectedBody(&rb);
    j.xMotion = j.zMotion = ConfigurableJointMotion::Locked;
    j.yMotion = ConfigurableJointMotion::Limited;
    j.linearLimit.limit = 0.1f;
    j.linearLimitSpring = {20000, 1500};
    j.yDrive = {15000, 1000, kInfinity, false};
    j.angularYMotion = j.angularZMotion = ConfigurableJointMotion::Locked;
  }
  body.addComponent<Rocker>().body = &rb;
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
