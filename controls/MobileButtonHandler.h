#pragma once
// One on-screen hold button of the driving controls. While a pointer holds it, or its keyboard
// key is held and no pointer is, it reports its direction in buttonPressed; other parts of the
// game (the driving controls, the engine sound, the brake light, the sparks) read that value.

#include "controls/KeyBinding.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/ui/PointerHandler.h"

namespace motorua {

class Input;

class MobileButtonHandler : public Component, public PointerHandler {
 public:
  int buttonPressed = 0;   // the value reported now: direction while held, else 0
  int direction = 0;       // value reported while held (+1 throttle, -1 brake)
  KeyBinding buttonPress;  // key that also holds the button; none by default
  bool stop = false;       // a pointer holds the button, so the key is not polled
  bool Limiter = false;    // while held, Limita is shown and SomPadrão hidden
  Ref<GameObject> Limita;
  Ref<GameObject> SomPadrão;

  void reflect(Reflector& r) override;
  void onCreate() override;
  void onFrame() override;
  void onDisable() override;
  void onPointerDown(const PointerEvent&) override;
  void onPointerUp(const PointerEvent&) override;

 private:
  void release();
  Input* input_ = nullptr;
};

}  // namespace motorua
