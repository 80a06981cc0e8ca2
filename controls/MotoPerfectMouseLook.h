#pragma once
// Look-around on the chase camera: the raw pointer-movement axes turn the camera, and when the
// pointer rests (with autoRotate set) control goes back to the chase camera, which swings
// behind the bike again.

#include "platform/core/Component.h"
#include "platform/math/Vec.h"

namespace motorua {

class Input;

class MotoPerfectMouseLook : public Component {
 public:
  Vec2 clampInDegrees{360, 180};  // total look range per axis, degrees; 360 or more: unclamped
  Vec2 sensitivity{2, 2};         // pointer-axis scale
  Vec2 smoothing{3, 3};           // smoothing divisor, higher is smoother
  Vec2 targetDirection;           // resting orientation: pitch, yaw (degrees)
  Vec2 _mouseAbsolute;            // accumulated look offset (degrees)
  Vec2 _smoothMouse;              // smoothed per-frame pointer delta
  bool movement = false;          // the player is looking around now
  bool autoRotate = false;        // a resting pointer hands control back to the chase camera

  void reflect(Reflector& r) override;
  void onCreate() override;
  void onAfterFrame() override;

 private:
  Input* input_ = nullptr;
};

}  // namespace motorua
