/*
 * Turns a pointer delta into a smoothed look offset and writes it onto the object's local rotation
 * each frame. The offset is applied to the resting pitch and yaw in targetDirection, first taken
 * from the object's own angles at creation. When the pointer rests with autoRotate set, the
 * rotation is left alone and becomes the new resting direction.
 */
#include "controls/MotoPerfectMouseLook.h"

#include "platform/core/World.h"
#include "platform/input/Input.h"

namespace motorua {

void MotoPerfectMouseLook::reflect(Reflector& r) {
  r.field("clampInDegrees", clampInDegrees);
  r.field("sensitivity", sensitivity);
  r.field("smoothing", smoothing);
  r.field("targetDirection", targetDirection);
  r.field("_mouseAbsolute", _mouseAbsolute);
  r.field("_smoothMouse", _smoothMouse);
  r.field("movement", movement);
  r.field("autoRotate", autoRotate);
}

void MotoPerfectMouseLook::onCreate() {
  input_ = &world().systemOrAdd<Input>();
  Vec3 e = transform().localEulerAngles();
  targetDirection = {e.x, e.y};
}

void MotoPerfectMouseLook::onAfterFrame() {
  Quat resting = Quat::euler(targetDirection.x, targetDirection.y, 0);
  Vec2 delta{input_->axis(Axis::MouseX), input_->axis(Axis::MouseY)};
  delta = {delta.x * sensitivity.x * smoothing.x, delta.y * sensitivity.y * smoothing.y};
  // With smoothing 3 a delta is tripled, then a third is taken per frame: a reading of 10 at
  // sensitivity 2 gives 20 degrees, then 13.3, 8.9 and so on, 60 in all.
  _smoothMouse.x = lerp(_smoothMouse.x, delta.x, clamp01(1 / smoothing.x));
  _smoothMouse.y = lerp(_smoothMouse.y, delta.y, clamp01(1 / smoothing.y));
  _mouseAbsolute += _smoothMouse;

  // Re-basing on the current angles and clearing the offset lets the next look start from where
  // the camera points, without a jump.
  if (_smoothMouse.sqrLength() < 1e-10f && autoRotate) {
    Vec3 e = transform().localEulerAngles();
    targetDirection = {e.x, e.y};
    _mouseAbsolute = {};
    movement = false;
    return;
  }
  movement = true;
  if (clampInDegrees.x < 360)
    _mouseAbsolute.x = clamp(_mouseAbsolute.x, -clampInDegrees.x * 0.5f, clampInDegrees.x * 0.5f);
  if (clampInDegrees.y < 360)
    _mouseAbsolute.y = clamp(_mouseAbsolute.y, -clampInDegrees.y * 0.5f, clampInDegrees.y * 0.5f);

  transform().setLocalRotation(Quat::angleAxis(-_mouseAbsolute.y, resting * Vec3::right()) *
                               resting);
  // Must follow the pitch above: world up is expressed in the pitched local frame, so the yaw
  // stays about world up even under a tilted parent.
  Vec3 up = transform().inverseTransformDirection(Vec3::up());
  transform().setLocalRotation(transform().localRotation() * Quat::angleAxis(_mouseAbsolute.x, up));
}

}  // namespace motorua
