// A bike rides the same whatever else is in the world: the same bike with the same inputs ends
// its ride alone as it does among many others that never touch it.

#include <cmath>
#include <vector>

#include "testkit/game/GameKit.h"

namespace motorua::test {
namespace {

struct Outcome {
  Vec3 position;
  float speed = 0;
};

constexpr int kSlots = 128;
constexpr int kUnderTest = 56;  // in the middle of the block: neighbours 8 m away on every side

/// Rows of 16 bikes 8 m apart at the floor's near edge; the last row starts beyond the floor's
/// far edge and falls the whole ride.
Vec3 slot(int i) {
  if (i >= kSlots - 16) return {-60.0f + 8.0f * float(i % 16), 0.3f, 260};
  return {-60.0f + 8.0f * float(i % 16), 0.3f, -190.0f + 8.0f * float(i / 16)};
}

/// 0.7 throttle, and from 3 s a slow weave left and right, for every bike, one physics step per
/// frame; what becomes of the bike under test.
Outcome ride(bool crowd, double seconds) {
  DeviceSetup setup = gameSetup();
  setup.frameDelta = World::kPhysicsStep;
  GameDevice device(setup);
  device.host();
  World& world = *device.world;
  std::vector<MotoController*> bikes;
  MotoController* bike = nullptr;
  for (int i = 0; i < kSlots; ++i) {
    if (!crowd && i != kUnderTest) continue;
    bikes.push_back(&spawnBike(device, 0, slot(i)));
    if (i == kUnderTest) bike = bikes.back();
  }
  world.frame();  // start
  double t0 = world.time();
  while (world.time() - t0 < seconds - 1e-9) {
    double t = world.time() - t0;
    float steer = t < 3 ? 0.0f : 0.4f * float(std::sin(2 * kPi * (t - 3) / 4));
    for (auto* m : bikes) setInput(*m, {0.7f, steer, steer});
    world.frame();
  }
  return {bike->transform().position(), bike->GetSpeed()};
}

TEST(Crowd, ABikeAloneAndAmongOthersItNeverTouchesEndsItsRideTheSame) {
  Outcome alone = ride(false, 6);
  Outcome crowd = ride(true, 6);
  float travelled = distance(alone.position, slot(kUnderTest));
  ASSERT_GT(travelled, 50) << "the pattern should get the bike going";
  EXPECT_NEAR(crowd.speed, alone.speed, 0.001f * alone.speed);
  EXPECT_LE(distance(crowd.position, alone.position), 0.001f * travelled);
}

}  // namespace
}  // namespace motorua::test
