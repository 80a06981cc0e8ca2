#include "rider/RemoveComponents.h"

#include "platform/core/World.h"

namespace motorua {

void RemoveComponents::reflect(Reflector& r) {
  r.field("components", components);
  r.field("objects", objects);
}

void RemoveComponents::onCreate() {
  // A bike that is not a network copy (a local test or tool object) is its own owner's.
  if (!isSpawned() || isOwner()) return;
  for (ComponentRef& entry : components) {
    GameObject& go = *entry.object;
    Component* found = nullptr;
    for (auto& c : go.components())
      if (!c->isDestroyed() && world().types().nameOf(*c) == entry.type) {
        found = c.get();
        break;
      }
    if (!found) {
      log().warning("RemoveComponents on " + gameObject().path() + ": no " + entry.type + " on " +
                    go.path());
      continue;
    }
    world().destroy(*found);
  }
  for (Ref<GameObject>& o : objects)
    if (o) world().destroy(*o);
}

}  // namespace motorua
