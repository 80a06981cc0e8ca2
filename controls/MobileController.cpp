/*
 * Finds the bike controller on its own object at creation, requests 60 frames per second and
 * stores the given sensitivity unclamped.
 */
#include "controls/MobileController.h"

#include "platform/core/World.h"

namespace motorua {

void MobileController::reflect(Reflector& r) {
  r.field("steerSpeed", steerSpeed);
  r.field("motoController", motoController);
}

void MobileController::onCreate() {
  motoController = gameObject().getComponent<MotoController>();
  world().app().setTargetFrameRate(60);
}

void MobileController::DefinirSensibilidade(float valor) {
  steerSpeed = valor;
}

}  // namespace motorua
