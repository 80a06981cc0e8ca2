/*
 * Finds the scene's SelectMoto by type and passes it the link; without a carousel it only warns.
 */
#include "shell/Link.h"

#include "platform/core/World.h"
#include "shell/SelectMoto.h"

namespace motorua {

void Link::UnlockMoto() {
  SelectMoto* carousel = world().findObjectOfType<SelectMoto>();
  if (!carousel) {
    log().warning("Link: no bike carousel in this scene");
    return;
  }
  carousel->UnlockMoto(LinkToOpen);
}

}  // namespace motorua
