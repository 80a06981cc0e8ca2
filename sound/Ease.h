#pragma once
// The sound's easing toward a target: a + (b - a) × clamp(r × dt, 0, 1).

#include <algorithm>

namespace motorua {

inline float ease(float a, float b, float r, float dt) {
  return a + (b - a) * std::clamp(r * dt, 0.0f, 1.0f);
}

}  // namespace motorua
