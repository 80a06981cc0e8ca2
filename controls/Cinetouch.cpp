/*
 * Adds the touch field's drag to the camera's two axes every frame, scaled by sensitivity and
 * frame time.
 */
#include "controls/Cinetouch.h"

#include "platform/core/World.h"

namespace motorua {

void Cinetouch::reflect(Reflector& r) {
  r.field("cineCam", cineCam);
  r.field("touchField", touchField);
  r.field("SenstivityX", SenstivityX);
  r.field("SenstivityY", SenstivityY);
}

void Cinetouch::onFrame() {
  FreeLookCamera& cam = *cineCam;
  Vec2 drag = touchField->TouchDist;
  float dt = float(world().deltaTime());
  // A drag of 10 at sensitivity 2 and dt 0.02 adds 80 degrees.
  cam.xAxis += drag.x * 200 * SenstivityX * dt;
  cam.yAxis += drag.y * SenstivityY * dt;
}

}  // namespace motorua
