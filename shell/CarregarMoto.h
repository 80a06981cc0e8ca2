#pragma once
// Shows the confirmed bike among pre-placed bike objects, one per bike index.

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

namespace motorua {

class CarregarMoto : public Component {
 public:
  std::vector<Ref<GameObject>> bike;  // one object per bike index ("IdBike")
  int selectedBikeIndex = 0;          // the index read at start

  void reflect(Reflector& r) override {
    r.field("bike", bike);
    r.field("selectedBikeIndex", selectedBikeIndex);
  }
  void onStart() override;
  void SelectCharacter(int index);
  void MENU();
};

}  // namespace motorua
