/*
 * Enabled free-look cameras register themselves in the World's rig, and the brain asks the rig for
 * the winner after the frame's movement, has it place itself, then copies its transform and lens.
 * Registration order is state that matters: it settles equal priorities. The brain also keeps the
 * camera's own lens while a free-look camera is driving.
 */
#include "platform/camera/FreeLookCamera.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/core/TypeRegistry.h"
#include "platform/render/Camera.h"

namespace motorua {

// ---- FreeLookCamera ----

void FreeLookCamera::reflect(Reflector& r) {
  r.field("priority", priority);
  r.field("follow", follow);
  r.field("lookAt", lookAt);
  r.field("orbits", orbits);
  r.field("xAxis", xAxis);
  r.field("yAxis", yAxis);
  r.field("fieldOfView", fieldOfView);
  r.field("farClipPlane", farClipPlane);
}

Orbit FreeLookCamera::orbitAt() const {
  const Orbit& top = at(orbits, kTop);
  const Orbit& middle = at(orbits, kMiddle);
  const Orbit& bottom = at(orbits, kBottom);
  float y = clamp01(yAxis);
  // At 0.25 this blends bottom and middle with t = 0.5, so the default orbits give height 1.45 and
  // radius 2.15. At exactly 0.5 the upper pair is taken with t = 0, which is the middle orbit
  // itself.
  const Orbit& a = y < 0.5f ? bottom : middle;
  const Orbit& b = y < 0.5f ? middle : top;
  float t = y < 0.5f ? y * 2 : (y - 0.5f) * 2;
  return {lerp(a.height, b.height, t), lerp(a.radius, b.radius, t)};
}

// Needs `follow` to be set; `lookAt` may be empty.
void FreeLookCamera::place() {
  Transform& target = *follow;
  yAxis = clamp01(yAxis);
  Orbit o = orbitAt();
  Vec3 position = target.position() + Quat::euler(0, xAxis, 0) * Vec3{0, o.height, -o.radius};
  Vec3 aim = (lookAt ? lookAt->position() : target.position()) - position;
  // With the camera practically on its aim point there is no direction to look in, so the old
  // rotation stays.
  Quat rotation = aim.sqrLength() > 1e-10f ? Quat::lookRotation(aim) : transform().rotation();
  transform().setPositionAndRotation(position, rotation);
}

void FreeLookCamera::onEnable() {
  CameraRig::of(world()).add(*this);
}

void FreeLookCamera::onDisable() {
  CameraRig::of(world()).remove(*this);
}

// ---- CameraRig ----

void CameraRig::add(FreeLookCamera& c) {
  // Removing first prevents duplicates and moves a camera added again to the end, where it wins
  // ties.
  remove(c);
  c.liveSince_ = ++seq_;
  live_.push_back(&c);
}

void CameraRig::remove(FreeLookCamera& c) {
  std::erase(live_, &c);
}

FreeLookCamera* CameraRig::liveCamera() const {
  FreeLookCamera* best = nullptr;
  // live_ is in the order the cameras went live, so a later one wins a tie.
  for (FreeLookCamera* c : live_)
    if (!c->isDestroyed() && c->isLive() && (!best || c->priority >= best->priority)) best = c;
  return best;
}

// ---- CameraBrain ----

void CameraBrain::onCreate() {
  camera_ = gameObject().getComponent<Camera>();
  rig_ = &CameraRig::of(world());
}

void CameraBrain::onAfterFrame() {
  Camera& cam = *camera_;
  FreeLookCamera* live = rig_->liveCamera();
  if (!live) {
    // The rig lets go: the camera gets back the lens it had before.
    if (driving_) {
      cam.farClipPlane = ownFarClip_;
      cam.fieldOfView = ownFieldOfView_;
      driving_ = false;
    }
    active_.reset();
    return;
  }
  // The lens is saved only on takeover. Saving it on a switch between free-look cameras would
  // store the previous one's lens as the camera's own.
  if (!driving_) {
    ownFarClip_ = cam.farClipPlane;
    ownFieldOfView_ = cam.fieldOfView;
    driving_ = true;
  }
  active_ = live;
  live->place();
  transform().setPositionAndRotation(live->transform().position(), live->transform().rotation());
  cam.farClipPlane = live->farClipPlane;
  cam.fieldOfView = live->fieldOfView;
}

void registerCameraTypes(TypeRegistry& types) {
  types.add<FreeLookCamera>("FreeLookCamera");
  types.add<CameraBrain>("CameraBrain");
}

}  // namespace motorua
