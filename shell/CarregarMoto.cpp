#include "shell/CarregarMoto.h"

#include <string>

#include "platform/core/GameObject.h"
#include "platform/core/World.h"

namespace motorua {

void CarregarMoto::onStart() {
  selectedBikeIndex = world().prefs().getInt("IdBike", 0);
  SelectCharacter(selectedBikeIndex);
}

void CarregarMoto::SelectCharacter(int index) {
  for (auto& b : bike) b->setActive(false);
  if (bike.empty()) return;
  // A stored index from a longer bike list of an older version still shows a bike.
  if (index < 0 || index >= static_cast<int>(bike.size())) {
    log().warning("CarregarMoto: no bike " + std::to_string(index) + ", showing bike 0");
    index = 0;
  }
  bike[static_cast<size_t>(index)]->setActive(true);
}

void CarregarMoto::MENU() {
  world().loadScene(1);
}

}  // namespace motorua
