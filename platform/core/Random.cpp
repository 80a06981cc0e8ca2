/*
 * Both range() forms scale one draw from 0 to 1, taken from the queue first and then from the
 * seeded generator. The same seed and calls repeat the same numbers.
 */
#include "platform/core/Random.h"

#include <algorithm>
#include <cmath>

namespace motorua {

void Random::seed(std::uint64_t s) {
  seed_ = s;
  state_ = s;
  queued_.clear();
}

std::uint64_t splitMix64(std::uint64_t& state) {
  std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

std::uint64_t Random::next() {
  return splitMix64(state_);
}

double Random::point() {
  if (!queued_.empty()) {
    double p = queued_.front();
    queued_.pop_front();
    return std::isfinite(p) ? std::clamp(p, 0.0, 1.0) : 0.0;
  }
  // 32 bits over 2^32 - 1 steps: 0 and 1 both come up.
  return static_cast<double>(next() >> 32) / 4294967295.0;
}

int Random::range(int min, int max) {
  // An empty range returns without a draw, so the sequence does not move.
  if (max <= min) return min;
  // Widened because max - min can overflow an int.
  auto span = static_cast<long long>(max) - min;
  auto k = static_cast<long long>(point() * static_cast<double>(span));
  // A draw of exactly 1 would give max: range(0, 10) gets 10, cut to 9.
  return static_cast<int>(min + std::min(k, span - 1));
}

float Random::range(float min, float max) {
  return static_cast<float>(min + (static_cast<double>(max) - min) * point());
}

void Random::queue(std::initializer_list<double> points) {
  queued_.insert(queued_.end(), points.begin(), points.end());
}

}  // namespace motorua
