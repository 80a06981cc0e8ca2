/*
 * Gathers the transforms below this object at creation, then resets their local rotations to
 * identity after each frame while isHandOpen is set.
 */
#include "bike/HandController.h"

#include "platform/core/GameObject.h"

namespace motorua {

void HandController::reflect(Reflector& r) {
  r.field("fingers", fingers);
  r.field("isHandOpen", isHandOpen);
}

// Depth first, parent before its children.
void HandController::collect(Transform& t) {
  fingers.emplace_back(&t);
  for (Transform* c : t.children()) collect(*c);
}

void HandController::onCreate() {
  // collect adds its own argument, so starting at the children leaves the hand itself out.
  for (Transform* c : transform().children()) collect(*c);
}

void HandController::onAfterFrame() {
  if (!isHandOpen) return;
  for (const Ref<Transform>& f : fingers)
    if (Transform* t = f.get()) t->setLocalRotation(Quat::identity());
}

}  // namespace motorua
