/*
 * Each action first calls find(), which keeps the local player's bike once found, and then passes
 * the request to its controller. Without a bike it does nothing.
 */
#include "world/AtivadorCarona.h"

#include "platform/core/World.h"

namespace motorua {

bool CaronaBikeLookup::find() {
  if (motoController && player) return true;
  Ref<MotoController> local = MotoController::Owner(world());
  if (!local) return false;
  motoController = local;
  player = &local->gameObject();
  return true;
}

void AtivadorCarona::onFrame() {
  // `activated` is set only after a bike was found, so the activator keeps trying each frame until
  // one exists.
  if (!find() || activated) return;
  motoController->AtivarCarona();
  activated = true;
}

void AtivadorCarona::AtivarCarona() {
  if (find()) motoController->AtivarCarona();
}

void AtivadorCarona::AtivarCaronaPósQueda() {
  if (activated && find()) motoController->AtivarCarona();
}

void DesativadorCarona::onFrame() {
  if (find()) motoController->DesativarCarona();
}

void DesativadorCarona::DesativarCarona() {
  if (find()) motoController->DesativarCarona();
}

}  // namespace motorua
