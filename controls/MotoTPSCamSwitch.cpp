/*
 * Chooses the chase camera's target anew each frame from the outside character, the crash state
 * and the riding target. The references found at creation are used each frame, and the crash state
 * is replaced by the owned bike's once that exists.
 */
#include "controls/MotoTPSCamSwitch.h"

#include "bike/MotoController.h"
#include "platform/core/World.h"

namespace motorua {

void MotoTPSCamSwitch::reflect(Reflector& r) {
  r.field("target", target);
  r.field("externalCharacter", externalCharacter);
}

void MotoTPSCamSwitch::onCreate() {
  motoCamera = world().findObjectOfType<MotoCamera>();
  motoStatus = world().findObjectOfType<CrashState>();
}

void MotoTPSCamSwitch::onAfterFrame() {
  MotoCamera& camera = *motoCamera;
  // While an outside character is assigned, the ragdoll and riding choices are not reached; if it
  // is hidden, the camera keeps its last target.
  if (externalCharacter) {
    if (externalCharacter->activeInHierarchy()) camera.target = &externalCharacter->transform();
    return;
  }
  // The bike this device rides, once it exists: the scene's first may be another player's.
  if (Ref<MotoController> own = MotoController::Owner(world()))
    if (CrashState* s = own->gameObject().getComponent<CrashState>()) motoStatus = s;
  CrashState& status = *motoStatus;
  if (status.dislodged.value() && status.instantiatedRagdoll) {
    GameObject* hips = status.instantiatedRagdoll->findChild("rig:Hips");
    if (!hips)
      throw MissingReference(status.instantiatedRagdoll->path() + " has no child rig:Hips");
    camera.target = &hips->transform();
  } else {
    camera.target = &target->transform().root();
  }
}

}  // namespace motorua
