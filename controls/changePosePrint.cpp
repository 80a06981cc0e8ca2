/*
 * Hides everything, then shows one object: with two poses, presses give pose 0, pose 1, the
 * original, then pose 0 again.
 */
#include "controls/changePosePrint.h"

namespace motorua {

void changePosePrint::reflect(Reflector& r) {
  r.field("originalPose", originalPose);
  r.field("poses", poses);
  r.field("indexPose", indexPose);
}

void changePosePrint::setPose() {
  originalPose->setActive(false);
  // Also true at index 0 with no poses, so the original stays shown.
  bool wrap = indexPose == int(poses.size());
  for (auto& p : poses) p->setActive(false);
  if (wrap) {
    originalPose->setActive(true);
    indexPose = 0;
  } else {
    at(poses, indexPose)->setActive(true);
    ++indexPose;
  }
}

}  // namespace motorua
