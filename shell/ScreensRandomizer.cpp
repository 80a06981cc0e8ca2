/*
 * Picks one list index, hides every screen and only then shows the picked one; an empty list logs
 * a warning and changes nothing.
 */
#include "shell/ScreensRandomizer.h"

#include "platform/core/Random.h"
#include "platform/core/World.h"

namespace motorua {

void ScreensRandomizer::onStart() {
  if (Telas.empty()) {
    log().warning("ScreensRandomizer: no screens to show");
    return;
  }
  int picked = Random::of(world()).range(0, static_cast<int>(Telas.size()));
  for (auto& tela : Telas) tela->setActive(false);
  Telas[static_cast<size_t>(picked)]->setActive(true);
}

}  // namespace motorua
