/*
 * Runs a free-flying camera that one method toggles, using the object's own active flag as the
 * mode. Entering stops the local bike, places the camera 10 units above it and swaps the HUD
 * objects; leaving reverses the swaps and releases the bike. Each frame the movement stick and
 * vertical input drive the character controller, while the look stick turns the object.
 */
#include "controls/cameraPrint.h"

#include "platform/core/World.h"

namespace motorua {

namespace {
constexpr const char* kInBikeButtons = "botoesDentroMoto";

// Drops the vertical part and restores unit length, so looking up or down does not slow level
// flight.
Vec3 flat(Vec3 v) {
  return Vec3{v.x, 0, v.z}.normalized();
}
}  // namespace

void cameraPrint::reflect(Reflector& r) {
  r.field("controller", controller);
  r.field("velocity", velocity);
  r.field("controllerJoystick", controllerJoystick);
  r.field("cameraJoystick", cameraJoystick);
  r.field("rotationX", rotationX);
  r.field("rotationY", rotationY);
  r.field("vertical", vertical);
  r.field("controllerGame", controllerGame);
  r.field("upAndDown", upAndDown);
  r.field("mainCamera", mainCamera);
}

void cameraPrint::onCreate() {
  controller = gameObject().getComponent<CharacterController>();
}

void cameraPrint::setVertical(float v) {
  vertical = v;
}

// The bike is the local player's, never another player's copy. Its freeze holds because its
// controller, whose physics step sets the body's constraints, is stopped until photo mode
// ends.
void cameraPrint::activate() {
  bool wasOn = gameObject().activeSelf();
  gameObject().setActive(!wasOn);
  MotoController& bike = *MotoController::Owner(world());
  if (wasOn) {
    bike.FreezeAll(false);
    if (stoppedBike_) bike.setEnabled(true);
    stoppedBike_ = false;
  } else {
    bike.FreezeAll(true);
    // Remembered before disabling, so a controller that was already off on entry stays off on
    // leaving.
    stoppedBike_ = bike.enabled();
    bike.setEnabled(false);
    transform().setPosition(bike.transform().position() + Vec3{0, 10, 0});
  }
  for (auto& o : controllerGame) o->setActive(wasOn);
  mainCamera->setActive(wasOn);
  hide.clear();
  for (GameObject* b : world().findAllWithTag(kInBikeButtons)) hide.emplace_back(b);
  if (wasOn) {
    for (auto& o : forActive) o->setActive(true);
  } else {
    // Copied on entry because hide is rebuilt on each call, leaving included; forActive still
    // holds the buttons to show again.
    forActive = hide;
    for (auto& o : forActive) o->setActive(false);
  }
  for (auto& o : upAndDown) o->setActive(!wasOn);
}

void cameraPrint::onFrame() {
  // In-bike buttons that appear during photo mode are hidden again.
  while (GameObject* b = world().findWithTag(kInBikeButtons)) b->setActive(false);

  // Directions come from the first child, not from this object.
  Transform& view = transform().child(0);
  Vec3 f = flat(view.forward());
  Vec3 r = flat(view.right());
  float dt = float(world().deltaTime());
  FixedJoystick& move = *controllerJoystick;
  controller->move((f * move.vertical() + r * move.horizontal() + Vec3{0, vertical, 0}) * dt *
                   velocity);

  FixedJoystick& look = *cameraJoystick;
  // The angles accumulate, so a centred stick keeps the view where it is.
  rotationX += 2 * look.vertical();
  rotationY += 2 * look.horizontal();
  transform().setLocalRotation(Quat::euler(-rotationX, rotationY, 0));
}

}  // namespace motorua
