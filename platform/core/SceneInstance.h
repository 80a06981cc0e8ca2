#pragma once
// The process-wide "Instance" handle of a scene manager, kept per World: the first manager of a
// type to claim it holds it until it is destroyed, then the next claim wins.

#include "platform/core/Object.h"
#include "platform/core/World.h"

namespace motorua {

template <class T>
struct SceneInstance : WorldSystem {
  explicit SceneInstance(World&) {}
  Ref<T> instance;

  static Ref<T>& of(World& world) { return world.systemOrAdd<SceneInstance<T>>().instance; }
  /// Takes the handle if it is unset.
  static void claim(World& world, T& candidate) {
    Ref<T>& h = of(world);
    if (!h) h = &candidate;
  }
};

}  // namespace motorua
