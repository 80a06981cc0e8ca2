/*
 * Writes the stored yaw over the current one each frame, then advances it for the next frame.
 */
#include "controls/RotateInYAxis.h"

#include "platform/core/World.h"
#include "platform/math/Scalar.h"

namespace motorua {

void RotateInYAxis::onFrame() {
  Vec3 e = transform().eulerAngles();
  transform().setRotation(Quat::euler(e.x, angle, e.z));
  angle += float(world().deltaTime()) * rotationsPerSecond * 2 * kPi;
}

}  // namespace motorua
