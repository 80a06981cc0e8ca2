/*
 * Deactivates the referenced object on pointer down and activates it on pointer up, whatever its
 * state before the press.
 */
#include "controls/ButtonController.h"

#include "platform/core/Log.h"

namespace motorua {

void ButtonController::onCreate() {
  if (!objectToToggle) log().error("O objectToToggle não foi atribuído ao ButtonController.");
}

void ButtonController::onPointerDown(const PointerEvent&) {
  objectToToggle->setActive(false);
}

void ButtonController::onPointerUp(const PointerEvent&) {
  objectToToggle->setActive(true);
}

}  // namespace motorua
