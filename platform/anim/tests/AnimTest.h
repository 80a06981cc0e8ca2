#pragma once
// Shared helpers for the animation tests: bones as plain objects and angle checks.

#include <gtest/gtest.h>

#include "platform/core/World.h"

namespace motorua::test {

inline Transform& bone(World& w, const char* name, GameObject* parent, Vec3 local,
                       Quat rot = Quat::identity()) {
  GameObject& g = w.createObject(name, parent);
  g.transform().setLocalPosition(local);
  g.transform().setLocalRotation(rot);
  return g.transform();
}

inline ::testing::AssertionResult near(Vec3 a, Vec3 b, float tol) {
  if (distance(a, b) <= tol) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", " << b.y << ", "
         << b.z << "), off by " << distance(a, b);
}

inline ::testing::AssertionResult nearRot(Quat a, Quat b, float tolDeg) {
  float d = angle(a, b);
  if (d <= tolDeg) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "rotations differ by " << d << " degrees";
}

}  // namespace motorua::test
