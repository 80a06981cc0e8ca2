#pragma once
// Photo mode's pose switch: each press shows the next prepared rider pose, and after the last
// one the rider's normal pose again.

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

namespace motorua {

class changePosePrint : public Component {
 public:
  Ref<GameObject> originalPose;
  std::vector<Ref<GameObject>> poses;
  int indexPose = 0;  // the next pose to show

  void setPose();

  void reflect(Reflector& r) override;
};

}  // namespace motorua
