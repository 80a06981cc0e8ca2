#pragma once
// The driving controls on the local player's bike: every frame they sum the held buttons, read
// the floating joystick and write the bike's input fields and its two replicated input values.
// Two layouts share the bike: the joystick layout (the joystick steers and leans, pulled down
// it asks for a wheelie, pushed up for a stoppie) and the button layout (steer, wheelie and
// stoppie buttons). The choice is stored under "jm" (1 joystick, 0 buttons).

#include "bike/MotoController.h"
#include "controls/MobileButtonHandler.h"
#include "platform/core/Component.h"
#include "platform/ui/Joystick.h"

namespace motorua {

class MobileController0 : public Component {
 public:
  Ref<MotoController> motoController;  // on the same object, found at creation
  Ref<MobileButtonHandler> forward;    // throttle
  Ref<MobileButtonHandler> backward;   // brake and reverse, found by the tag "Backward"
  Ref<MobileButtonHandler> left;       // found by the tag "Left"
  Ref<MobileButtonHandler> right;      // found by the tag "Right"
  Ref<MobileButtonHandler> wheelie;    // button layout: asks for a wheelie
  Ref<MobileButtonHandler> wheelie1;   // adds to the throttle in the button layout
  Ref<MobileButtonHandler> stoppie;    // button layout: asks for a stoppie, adds to the throttle
  Ref<FloatingJoystick> joystick;      // the bike HUD's floating joystick (else the scene's first)
  bool isJoystick = false;             // the layout shown: true joystick, false buttons

  /// Shows one layout and stores the choice under "jm".
  void ChangeControllerMode(bool mode);
  /// The button layout's ramp of `axis` toward twice `instruction`; the result is stored in
  /// `axis` and returned.
  float MobileInput(int instruction, float& axis, float sensitivity, float gravity, bool isRaw);

  void reflect(Reflector& r) override;
  void onCreate() override;
  void onFrame() override;

 private:
  void applyStoredLayout();
  void joystickFrame(MotoController& m, float dt);
  void buttonFrame(MotoController& m);

  bool layoutApplied_ = false;
};

}  // namespace motorua
