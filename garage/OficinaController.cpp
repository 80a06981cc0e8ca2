#include "garage/OficinaController.h"

#include "platform/core/World.h"

namespace motorua {

namespace {
struct LocalGarage : WorldSystem {
  explicit LocalGarage(World&) {}
  Ref<OficinaController> owner;
};
}  // namespace

Ref<OficinaController> OficinaController::Owner(World& world) {
  return world.systemOrAdd<LocalGarage>().owner;
}

void OficinaController::onStart() {
  if (isOwner()) world().systemOrAdd<LocalGarage>().owner = this;
}

}  // namespace motorua
