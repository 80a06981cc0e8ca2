/*
 * Moves the shared garage camera pivot to the slot's position, sets the middle orbit from the
 * slot's height and radius, then passes the slot to the menu.
 */
#include "garage/CategoryHolder.h"

#include "garage/OficinaController.h"
#include "garage/OficinaMenu.h"
#include "platform/core/World.h"

namespace motorua {

void CategoryHolder::GetPieces() {
  motorua::Category& slot = *Category;
  OficinaController::Shared& s = OficinaController::shared(world());
  s.pivoCamera->setPosition(slot.pivoPosition->transform().position());
  s.Zelvo->orbits.at(FreeLookCamera::kMiddle) = {slot.height, slot.radius};
  world().findObjectOfType<OficinaMenu>()->GetPieces(slot);
}

}  // namespace motorua
