/*
 * Overwrites the object's world position every frame, so no offset from the parent survives.
 */
#include "controls/GetOnlyPosition.h"

namespace motorua {

void GetOnlyPosition::onFrame() {
  transform().setPosition(parent->transform().position());
}

}  // namespace motorua
