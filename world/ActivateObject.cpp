/*
 * onStart subscribes the toggle to the button; each click then flips a private flag and passes it
 * on, without reading the object's own state.
 */
#include "world/ActivateObject.h"

namespace motorua {

void ActivateObject::reflect(Reflector& r) {
  r.field("objectToActivate", objectToActivate);
  r.field("button", button);
}

void ActivateObject::onStart() {
  button->onClick.addListener(*this, &ActivateObject::ToggleObjectActivation);
}

void ActivateObject::ToggleObjectActivation() {
  isObjectActive_ = !isObjectActive_;
  objectToActivate->setActive(isObjectActive_);
}

}  // namespace motorua
