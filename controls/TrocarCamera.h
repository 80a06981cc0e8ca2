#pragma once
// The camera switch on the bike's "Canvas CAMERA" child: a HUD button swaps the chase camera
// for a second camera carried by the bike, whose pitch follows the bike on a wheelie. The
// switch is refused while the rider is thrown off.

#include "bike/MotoController.h"
#include "platform/core/Component.h"

namespace motorua {

class Camera;

class TrocarCamera : public Component {
 public:
  Ref<Camera> camera1;     // the main camera, taken at creation
  Ref<Camera> camera2;     // the second camera
  float angle = 10;        // the second camera's resting pitch (degrees)
  Ref<MotoController> mt;  // the local player's bike
  bool isCamera1Active = true;

  void SwitchCamera();

  void reflect(Reflector& r) override;
  void onCreate() override;
  void onStart() override;
  void onFrame() override;
};

}  // namespace motorua
