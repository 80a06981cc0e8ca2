/*
 * Turns one held pointer into a direction: the press fixes a centre, and each drag is measured
 * from it in half widths of the background. A floating background is shown and moved under the
 * pointer before that centre is read, then hidden on release.
 */
#include "platform/ui/Joystick.h"

#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/ui/Ui.h"

namespace motorua {

void Joystick::onPointerDown(const PointerEvent& e) {
  pointer_ = e.pointerId;
  placeBackground(e.position);
  Ui& ui = world().systemOrAdd<Ui>();
  const GameObject& base = background ? background->gameObject() : gameObject();
  auto r = ui.screenRect(base);
  center_ = r ? r->center() : e.position;
  track(e.position);
}

void Joystick::track(Vec2 p) {
  Ui& ui = world().systemOrAdd<Ui>();
  float scale = 1;
  const GameObject& base = background ? background->gameObject() : gameObject();
  auto r = ui.screenRect(base, &scale);
  float radius = r ? r->size().x * 0.5f : 0.0f;
  if (radius <= 0) {
    input_ = {};
    return;
  }
  // With a background 200 pixels wide, a pointer 150 pixels right of centre gives 1.5, which the
  // next lines cut to 1.
  Vec2 d = (p - center_) / radius;
  float m = d.length();
  if (m > 1) d = d / m, m = 1;
  if (m < deadZone) d = {};
  input_ = d;
  // Dividing by scale turns screen pixels into the reference pixels anchoredPosition uses.
  if (RectTransform* h = handle.get()) h->anchoredPosition = d * (radius / scale) * handleRange;
}

void Joystick::onPointerUp(const PointerEvent&) {
  input_ = {};
  pointer_ = kNoPointer;
  if (RectTransform* h = handle.get()) h->anchoredPosition = {};
  hideBackground();
}

void FloatingJoystick::placeBackground(Vec2 p) {
  RectTransform* bg = background.get();
  if (!bg) return;
  bg->gameObject().setActive(true);
  world().systemOrAdd<Ui>().centerAt(*bg, p);
}

void FloatingJoystick::hideBackground() {
  if (RectTransform* bg = background.get()) bg->gameObject().setActive(false);
}

}  // namespace motorua
