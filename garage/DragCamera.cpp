/*
 * Compares the first touch's x with the one kept from the previous step and feeds the shared
 * camera the scaled difference.
 */
#include "garage/DragCamera.h"

#include "garage/OficinaController.h"
#include "platform/input/Input.h"

namespace motorua {

void DragCamera::onPhysicsStep() {
  Input& in = world().systemOrAdd<Input>();
  if (in.touchCount() == 0) {
    lastX.reset();
    return;
  }
  const float x = in.touches().front().position.x;
  const int w3 = int(in.screenSize().x) / 3;
  if (x < float(w3) || x > float(2 * w3)) return;
  // The first touch only records its x; a later move from 500 to 510 px gives 10 * 0.3 = 3.
  if (lastX) OficinaController::shared(world()).Zelvo->xAxis = (x - *lastX) * kDegreesPerPixel;
  lastX = x;
}

}  // namespace motorua
