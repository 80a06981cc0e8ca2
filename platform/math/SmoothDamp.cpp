#include "platform/math/SmoothDamp.h"

namespace motorua {

float smoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed,
                 float dt) {
  smoothTime = smoothTime > 0.0001f ? smoothTime : 0.0001f;
  float omega = 2.0f / smoothTime;
  float x = omega * dt;
  // k approximates exp(-x) cheaply; it stays in (0, 1] for any x >= 0, so dt = 0 is safe.
  float k = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  float maxChange = maxSpeed * smoothTime;
  float d = clamp(current - target, -maxChange, maxChange);
  float pursued = current - d;
  float tmp = (velocity + omega * d) * dt;
  velocity = (velocity - omega * tmp) * k;
  float result = pursued + (d + tmp) * k;
  // Passing the caller's target (not the capped one) ends the approach there.
  if ((target - current > 0) == (result > target)) {
    result = target;
    velocity = 0;
  }
  return result;
}

float smoothDampAngle(float current, float target, float& velocity, float smoothTime,
                      float maxSpeed, float dt) {
  return smoothDamp(current, current + deltaAngle(current, target), velocity, smoothTime, maxSpeed,
                    dt);
}

Vec3 smoothDamp(Vec3 current, Vec3 target, Vec3& velocity, float smoothTime, float maxSpeed,
                float dt) {
  Vec3 out;
  for (int i = 0; i < 3; ++i) {
    out[i] = smoothDamp(current[i], target[i], velocity[i], smoothTime, maxSpeed, dt);
  }
  return out;
}

}  // namespace motorua
