#pragma once
// The World's random numbers: one seeded generator per device, so headless runs and tests repeat
// exactly. The window seeds it from the clock. Tests can queue the draws they need.

#include <cstdint>
#include <deque>
#include <initializer_list>

#include "platform/core/World.h"

namespace motorua {

/// splitmix64: the next number of the sequence that `state` is at (and steps it). Small, fast
/// and the same everywhere; for generators of their own beside the World's.
std::uint64_t splitMix64(std::uint64_t& state);

class Random : public WorldSystem {
 public:
  static constexpr std::uint64_t kDefaultSeed = 0x4D6F746F727561ull;

  explicit Random(World&) {}
  static Random& of(World& world) { return world.systemOrAdd<Random>(); }

  void seed(std::uint64_t s);
  /// The seed last given, the default one until then.
  std::uint64_t seedValue() const { return seed_; }
  /// An integer from `min` up to but not including `max`; `min` when max <= min.
  int range(int min, int max);
  /// A number from `min` to `max`, both ends included.
  float range(float min, float max);
  /// The next draws take these points of their range (0 first ... 1 last, each clamped), in
  /// order, before the generator takes over again.
  void queue(std::initializer_list<double> points);

 private:
  std::uint64_t next();
  /// 0 ... 1 with both ends reachable.
  double point();

  std::uint64_t seed_ = kDefaultSeed;
  std::uint64_t state_ = kDefaultSeed;
  std::deque<double> queued_;
};

}  // namespace motorua
