#pragma once
// Critically damped smoothing toward a target, stepped by the caller: the camera follow and
// the wheel spin ease with it. The caller keeps `velocity` between calls.

#include "platform/math/Vec.h"

namespace motorua {

/// One smoothing step from `current` toward `target`.
/// smoothTime (s) is the rough time to reach the target, raised to at least 0.0001;
/// maxSpeed (units/s) caps the pursued distance at maxSpeed * smoothTime and may be
/// kInfinity; dt (s) is the step, 0 allowed (the value stays put). A step that would pass
/// the target lands on it and zeroes the velocity.
float smoothDamp(float current, float target, float& velocity, float smoothTime, float maxSpeed,
                 float dt);

/// smoothDamp on angles in degrees, turning the shorter way: the target is first moved to
/// current + deltaAngle(current, target). The result is not wrapped into 0 ... 360.
float smoothDampAngle(float current, float target, float& velocity, float smoothTime,
                      float maxSpeed, float dt);

/// The scalar step on each component separately; maxSpeed caps each axis on its own.
Vec3 smoothDamp(Vec3 current, Vec3 target, Vec3& velocity, float smoothTime, float maxSpeed,
                float dt);

}  // namespace motorua
