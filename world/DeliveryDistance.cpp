/*
 * Turns the label to the main camera each frame, then derives its size from the camera distance
 * and its text from the local bike's distance. Without a bike or a camera nothing is updated, so
 * `distance` keeps the last value written to it, and code that reads it must allow for that.
 */
#include "world/DeliveryDistance.h"

#include <cmath>
#include <string>

#include "garage/OficinaController.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/render/Camera.h"

namespace motorua {

void DeliveryDistance::reflect(Reflector& r) {
  r.field("distanceText", distanceText);
  r.field("distance", distance);
  r.field("distanceFromCamera", distanceFromCamera);
}

std::string DeliveryDistance::distanceLabel(float metres) {
  double whole = std::trunc(static_cast<double>(metres));
  // Converting NaN or infinity to an integer is undefined, so both read "0 m".
  return std::to_string(static_cast<long long>(std::isfinite(whole) ? whole : 0)) + " m";
}

void DeliveryDistance::onStart() {
  thisT = &transform();
}

void DeliveryDistance::onFrame() {
  Ref<OficinaController> bike = OficinaController::Owner(world());
  Camera* camera = Camera::main(world());
  if (!thisT || !bike || !camera) return;
  Vec3 here = transform().position();
  Vec3 eye = camera->transform().position();
  // With the camera exactly on the label there is no direction to look along, so the old rotation
  // stays.
  if ((eye - here).sqrLength() > 0) transform().setRotation(Quat::lookRotation(eye - here));
  // Qualified because the member `distance` hides the function of that name.
  distanceFromCamera = motorua::distance(eye, here);
  distance = motorua::distance(bike->transform().position(), here);
  distanceText->text = distanceLabel(distance);
  // Size grows in step with distance: 0.3 at 10 m, 0.6 at 20 m.
  float s = distanceFromCamera * kScalePerMetre;
  thisT->setLocalScale({s, s, s});
}

}  // namespace motorua
