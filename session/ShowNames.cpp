/*
 * Each frame walks the World's bikes and places the first child of each other player's NamePlate;
 * turning it also needs a local bike and a chase camera.
 */
#include "session/ShowNames.h"

#include "bike/ChaseCamera.h"
#include "bike/MotoController.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"

namespace motorua {

void ShowNames::onFrame() {
  bool local = static_cast<bool>(MotoController::Owner(world()));
  ChaseCamera* camera = local ? world().findObjectOfType<ChaseCamera>() : nullptr;
  for (MotoController* m : world().findObjectsOfType<MotoController>()) {
    if (m->isOwner() || !m->NamePlate || m->NamePlate->childCount() == 0) continue;
    Transform& plate = m->NamePlate->child(0).transform();
    Vec3 at = m->transform().position() + Vec3{0, height, 0};
    plate.setPosition(at);
    if (!camera) continue;
    Vec3 away = at - camera->transform().position();
    // Closer than 0.1 mm there is no usable direction, so the plate keeps its last rotation.
    if (dot(away, away) > 1e-8f) plate.setRotation(Quat::lookRotation(away, Vec3::up()));
  }
}

}  // namespace motorua
