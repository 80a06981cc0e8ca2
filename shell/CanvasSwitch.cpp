/*
 * Keeps the owned MotoStatus once found, then from the next frame on copies its dislodged flag to
 * the button.
 */
#include "shell/CanvasSwitch.h"

#include "platform/core/World.h"

namespace motorua {

void CanvasSwitch::onFrame() {
  if (mt) {
    respawnBtn->setActive(mt->dislodged);
    return;
  }
  for (MotoStatus* s : world().findObjectsOfType<MotoStatus>())
    if (s->isOwner()) {
      mt = s;
      return;
    }
}

}  // namespace motorua
