#include "controls/TouchField.h"

#include "platform/core/World.h"
#include "platform/input/Input.h"

namespace motorua {

void TouchField::reflect(Reflector& r) {
  r.field("TouchDist", TouchDist);
  r.field("PointerOld", PointerOld);
  r.field("PointerId", PointerId);
  r.field("Pressed", Pressed);
}

void TouchField::onCreate() {
  input_ = &world().systemOrAdd<Input>();
}

void TouchField::onPointerDown(const PointerEvent& e) {
  Pressed = true;
  PointerId = e.pointerId;
  PointerOld = e.position;
}

void TouchField::onPointerUp(const PointerEvent&) {
  Pressed = false;
}

// The press's finger is found by its id, never by its place in the touch list: when an
// earlier finger lifts, the list shifts and an index would jump to another finger. A finger
// that is gone ends the drag.
void TouchField::onFrame() {
  if (!Pressed) {
    TouchDist = {};
    return;
  }
  Vec2 p;
  if (PointerId == Input::kMousePointer) {
    p = input_->mousePosition();
  } else {
    const Touch* finger = nullptr;
    for (const Touch& t : input_->touches())
      if (t.fingerId == PointerId) finger = &t;
    if (!finger) {
      Pressed = false;
      TouchDist = {};
      return;
    }
    p = finger->position;
  }
  TouchDist = p - PointerOld;
  PointerOld = p;
}

}  // namespace motorua
