/*
 * Turns an index into a trick choice on the local player's bike, looking the bike up afresh on
 * each call.
 */
#include "rider/ChangeTrick.h"

#include <string>

#include "bike/MotoController.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "rider/TricksController.h"

namespace motorua {

void ChangeTrick::SelectTrick(int value) {
  GameObject& bike = Ref<MotoController>(MotoController::Owner(world()))->gameObject();
  TricksController& tricks =
      *Ref<TricksController>(bike.getComponentInChildren<TricksController>());
  if (!tricks.isChoice(value)) {
    log().warning("no trick " + std::to_string(value) + " on this bike");
    return;
  }
  // Written only after the check above, so a refused index leaves the current choice as it was.
  tricks.Active.set(value);
}

}  // namespace motorua
