#pragma once
// Shared helpers for the animation tests: bones as plain objects, and the kit's near-asserts.

#include <gtest/gtest.h>

#include "platform/core/World.h"
#include "testkit/Near.h"

namespace motorua::test {

inline Transform& bone(World& w, const char* name, GameObject* parent, Vec3 local,
                       Quat rot = Quat::identity()) {
  GameObject& g = w.createObject(name, parent);
  g.transform().setLocalPosition(local);
  g.transform().setLocalRotation(rot);
  return g.transform();
}

}  // namespace motorua::test
