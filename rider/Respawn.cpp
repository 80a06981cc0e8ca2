/*
 * Searches each frame until an owned rider is found; RespawnPlayer forwards to it and needs it
 * found.
 */
#include "rider/Respawn.h"

#include "platform/core/World.h"

namespace motorua {

void Respawn::onFrame() {
  if (mac) return;
  for (MotoAnimController* m : world().findObjectsOfType<MotoAnimController>())
    if (m->isOwner()) {
      mac = m;
      return;
    }
}

void Respawn::RespawnPlayer() {
  mac->Respawn();
}

}  // namespace motorua
