#include "controls/TrocarCamera.h"

#include "bike/CrashState.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"

namespace motorua {

void TrocarCamera::reflect(Reflector& r) {
  r.field("camera1", camera1);
  r.field("camera2", camera2);
  r.field("angle", angle);
  r.field("isCamera1Active", isCamera1Active);
}

void TrocarCamera::onCreate() {
  camera1 = Camera::main(world());
  camera1->gameObject().setActive(true);
  camera2->gameObject().setActive(false);
}

// The local bike's handle is set when its controller starts, so it is read here and again in
// any frame that still finds it unset, never at creation.
void TrocarCamera::onStart() {
  if (Ref<MotoController> owner = MotoController::Owner(world())) mt = owner;
}

void TrocarCamera::SwitchCamera() {
  GameObject* bike = gameObject().parent();
  CrashState* crash = bike ? bike->getComponent<CrashState>() : nullptr;
  if (!crash) throw MissingReference(gameObject().path() + ": no crash state on the parent");
  if (crash->dislodged.value()) return;
  // Each camera's object is shown while it is the chosen one and hidden otherwise, which is
  // what the crash and garage code expect when they read the flag.
  isCamera1Active = !isCamera1Active;
  camera1->gameObject().setActive(isCamera1Active);
  camera2->gameObject().setActive(!isCamera1Active);
}

void TrocarCamera::onFrame() {
  if (!mt) mt = MotoController::Owner(world());
  MotoController& bike = *mt;
  float pitch = angle;
  if (bike.isOnWheelie) {
    Transform& t = bike.transform();
    Vec3 flat = Quat::euler(0, t.eulerAngles().y, 0) * Vec3::forward();
    pitch = motorua::angle(t.forward(), flat) - 40;
  }
  Transform& cam = camera2->transform();
  cam.setLocalRotation(nlerpUnclamped(cam.localRotation(), Quat::euler(pitch, 0, 0),
                                      5 * float(world().deltaTime())));
}

}  // namespace motorua
