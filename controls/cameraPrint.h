#pragma once
// Photo mode's free camera: entering freezes the local bike, hides the driving HUD and shows
// the photo controls; a movement joystick flies the camera (it collides as it flies), a look
// joystick turns it, and up and down buttons set its vertical speed.

#include <vector>

#include "bike/MotoController.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/physics/CharacterController.h"
#include "platform/ui/Joystick.h"

namespace motorua {

class cameraPrint : public Component {
 public:
  Ref<CharacterController> controller;          // on the same object, found at creation
  float velocity = 4;                           // m/s at full deflection
  Ref<FixedJoystick> controllerJoystick;        // movement
  Ref<FixedJoystick> cameraJoystick;            // look
  float rotationX = 0, rotationY = 0;           // accumulated pitch and yaw, degrees
  float vertical = 0;                           // vertical speed input
  std::vector<Ref<GameObject>> controllerGame;  // driving HUD, hidden during photo mode
  std::vector<Ref<GameObject>> upAndDown;       // shown only during photo mode
  Ref<GameObject> mainCamera;                   // hidden during photo mode
  std::vector<Ref<GameObject>> hide;            // in-bike buttons found at the last look-up
  std::vector<Ref<GameObject>> forActive;       // in-bike buttons hidden on entry, shown on leaving

  /// Enters or leaves photo mode.
  void activate();
  void setVertical(float v);

  void reflect(Reflector& r) override;
  void onCreate() override;
  void onFrame() override;

 private:
  bool stoppedBike_ = false;  // photo mode disabled the bike's controller
};

}  // namespace motorua
