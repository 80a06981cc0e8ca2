/*
 * Looks up the Input system once at creation, then polls it every frame and turns an Escape press
 * into an application quit.
 */
#include "shell/FecharJogo.h"

#include "platform/core/World.h"
#include "platform/input/Input.h"

namespace motorua {

void FecharJogo::onCreate() {
  input_ = &world().systemOrAdd<Input>();
}

void FecharJogo::onFrame() {
  if (input_->wentDown(Key::Escape)) SairDoJogo();
}

void FecharJogo::SairDoJogo() {
  log().info("Saiu do jogo");
  world().app().quit();
}

}  // namespace motorua
