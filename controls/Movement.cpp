/*
 * Adds movementVector, scaled by the frame's duration, to the world position.
 */
#include "controls/Movement.h"

#include "platform/core/World.h"

namespace motorua {

void Movement::onFrame() {
  transform().setPosition(transform().position() + movementVector * float(world().deltaTime()));
}

}  // namespace motorua
