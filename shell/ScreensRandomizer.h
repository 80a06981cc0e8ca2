#pragma once
// Shows one of several screens, picked at random at start.

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

namespace motorua {

class ScreensRandomizer : public Component {
 public:
  std::vector<Ref<GameObject>> Telas;

  void reflect(Reflector& r) override { r.field("Telas", Telas); }
  void onStart() override;
};

}  // namespace motorua
