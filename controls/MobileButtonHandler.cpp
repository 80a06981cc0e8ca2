#include "controls/MobileButtonHandler.h"

#include "platform/core/World.h"
#include "platform/input/Input.h"

namespace motorua {

void MobileButtonHandler::reflect(Reflector& r) {
  r.field("buttonPressed", buttonPressed);
  r.field("direction", direction);
  r.field("buttonPress", buttonPress);
  r.field("stop", stop);
  r.field("Limiter", Limiter);
  r.field("Limita", Limita);
  r.field("SomPadrão", SomPadrão);
}

void MobileButtonHandler::onCreate() {
  input_ = &world().systemOrAdd<Input>();
  if (!buttonPress.name.empty() && buttonPress.key == Key::None)
    log().warning(gameObject().path() + ": unknown key \"" + buttonPress.name +
                  "\" for buttonPress; the button has no key");
}

void MobileButtonHandler::onFrame() {
  if (stop) return;
  buttonPressed = input_->held(buttonPress.key) ? direction : 0;
}

void MobileButtonHandler::onPointerDown(const PointerEvent&) {
  stop = true;
  buttonPressed = direction;
  if (Limiter) {
    Limita->setActive(true);
    SomPadrão->setActive(false);
  }
}

void MobileButtonHandler::onPointerUp(const PointerEvent&) {
  release();
}

// A button hidden while held lets go at once, so the bike is not left with throttle or brake
// on (a disabled button is not polled, so a held key would stick too); the UI's own release
// for the hidden pointer follows and changes nothing more.
void MobileButtonHandler::onDisable() {
  if (stop)
    release();
  else
    buttonPressed = 0;
}

void MobileButtonHandler::release() {
  buttonPressed = 0;
  stop = false;
  if (Limiter) {
    Limita->setActive(false);
    SomPadrão->setActive(true);
  }
}

}  // namespace motorua
