/*
 * Sets a target of 60 frames per second and schedules one delayed load of scene 1.
 */
#include "shell/Loading.h"

#include "platform/core/World.h"

namespace motorua {

void Loading::onStart() {
  world().app().setTargetFrameRate(60);
  invoke([this] { StartGame(); }, loadingDelay);
}

void Loading::StartGame() {
  world().loadScene(1);
}

}  // namespace motorua
