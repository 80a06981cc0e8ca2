/*
 * Loads the scene named in NomeDaCena when SwitchScene is called.
 */
#include "shell/TrocarCena.h"

#include "platform/core/World.h"

namespace motorua {

void TrocarCena::SwitchScene() {
  world().loadScene(NomeDaCena);
}

}  // namespace motorua
