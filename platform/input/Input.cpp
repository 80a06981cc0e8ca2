/*
 * Turns input events queued at arbitrary moments into per-frame state. Injection calls only append
 * to queue_; at the input stage onStage clears the previous frame's edges, swaps the queue out and
 * feeds each event in order to apply, which updates the button tables, the touch list and the
 * pointer changes. The smoothed keyboard axes advance last, from the held keys that result.
 * Between two input stages the queries therefore give the same answers, whatever is injected
 * meanwhile.
 */
#include "platform/input/Input.h"

#include <algorithm>
#include <cmath>

namespace motorua {

// The reserved sizes are starting capacities, not limits: an eleventh touch just makes the vector
// grow.
Input::Input(World& world) : world_(world) {
  queue_.reserve(64);
  applying_.reserve(64);
  touches_.reserve(10);
  changes_.reserve(32);
}

// Two keys for the same direction count once, so D and Right together still give 1, while D and A
// give 0.
float Input::axisRaw(Axis a) const {
  auto dir = [&](Key plusA, Key plusB, Key minusA, Key minusB) {
    float v = 0;
    if (held(plusA) || held(plusB)) v += 1;
    if (held(minusA) || held(minusB)) v -= 1;
    return v;
  };
  switch (a) {
    case Axis::MouseX:
      return mouseDelta_.x * kMouseAxisPerPixel;
    case Axis::MouseY:
      return mouseDelta_.y * kMouseAxisPerPixel;
    case Axis::Horizontal:
      return dir(Key::D, Key::Right, Key::A, Key::Left);
    case Axis::Vertical:
      return dir(Key::W, Key::Up, Key::S, Key::Down);
  }
  return 0;
}

float Input::axis(Axis a) const {
  switch (a) {
    case Axis::Horizontal:
      return horizontal_;
    case Axis::Vertical:
      return vertical_;
    default:
      return axisRaw(a);
  }
}

namespace {
// Each match assigns and then yields true through the comma operator. On false, out is left unset,
// so callers must test the result before reading it.
bool axisByName(std::string_view name, Axis& out) {
  if (name == "Mouse X") return out = Axis::MouseX, true;
  if (name == "Mouse Y") return out = Axis::MouseY, true;
  if (name == "Horizontal") return out = Axis::Horizontal, true;
  if (name == "Vertical") return out = Axis::Vertical, true;
  return false;
}
}  // namespace

float Input::axis(std::string_view name) const {
  Axis a;
  return axisByName(name, a) ? axis(a) : 0.0f;
}

float Input::axisRaw(std::string_view name) const {
  Axis a;
  return axisByName(name, a) ? axisRaw(a) : 0.0f;
}

// Only queues the releases: everything still reads as held until the next input stage. Since
// nothing is applied here, touches_ does not change while it is being walked.
void Input::releaseAll() {
  for (int i = 1; i < kKeyCount; ++i)
    if (keys_[static_cast<size_t>(i)].held) keyUp(static_cast<Key>(i));
  for (int b = 0; b < 3; ++b)
    if (mouse_[static_cast<size_t>(b)].held) push({EventKind::MouseUp, Key::None, mousePos_, b, 0});
  for (const Touch& t : touches_)
    if (t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled) touchCancel(t.fingerId);
}

// Skips finished touches, so a finger that ends and begins again within one frame gets a second
// entry beside the ended one. The pointer refers into touches_ and must not be kept across a
// push_back.
Touch* Input::findTouch(int finger) {
  for (Touch& t : touches_)
    if (t.fingerId == finger && t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled)
      return &t;
  return nullptr;
}

void Input::apply(const Event& e) {
  switch (e.kind) {
    case EventKind::KeyDown: {
      ButtonState& k = keys_[static_cast<size_t>(e.key)];
      if (e.key == Key::None || k.held) return;  // auto-repeat is not a new press
      k.held = k.down = true;
      return;
    }
    case EventKind::KeyUp: {
      ButtonState& k = keys_[static_cast<size_t>(e.key)];
      if (e.key == Key::None || !k.held) return;
      // The down edge is left alone, so a press and release applied in one stage show both edges
      // with held false.
      k.held = false;
      k.up = true;
      return;
    }
    case EventKind::MouseMove:
      mouseDelta_ += e.pos - mousePos_;
      mousePos_ = e.pos;
      // Plain hovering moves the position and delta but gives the UI no pointer change.
      if (mouse_[0].held) changes_.push_back({PointerChange::Kind::Move, kMousePointer, e.pos});
      return;
    case EventKind::MouseDown: {
      // A press or release also carries a position, so the jump to it counts as mouse motion.
      mouseDelta_ += e.pos - mousePos_;
      mousePos_ = e.pos;
      ButtonState& b = mouse_[static_cast<size_t>(e.button)];
      if (b.held) return;
      b.held = b.down = true;
      if (e.button == 0) changes_.push_back({PointerChange::Kind::Down, kMousePointer, e.pos});
      return;
    }
    case EventKind::MouseUp: {
      mouseDelta_ += e.pos - mousePos_;
      mousePos_ = e.pos;
      ButtonState& b = mouse_[static_cast<size_t>(e.button)];
      if (!b.held) return;
      b.held = false;
      b.up = true;
      if (e.button == 0) changes_.push_back({PointerChange::Kind::Up, kMousePointer, e.pos});
      return;
    }
    case EventKind::TouchBegin:
      if (findTouch(e.finger)) return;  // a finger id is unique among live touches
      touches_.push_back({e.finger, e.pos, {}, TouchPhase::Began});
      changes_.push_back({PointerChange::Kind::Down, e.finger, e.pos});
      return;
    case EventKind::TouchMove:
      if (Touch* t = findTouch(e.finger)) {
        t->deltaPosition += e.pos - t->position;
        t->position = e.pos;
        // A touch that begins and moves in the same frame stays Began, so readers do not miss its
        // start; the delta still accumulates.
        if (t->phase != TouchPhase::Began) t->phase = TouchPhase::Moved;
        changes_.push_back({PointerChange::Kind::Move, e.finger, e.pos});
      }
      return;
    case EventKind::TouchEnd:
      if (Touch* t = findTouch(e.finger)) {
        t->deltaPosition += e.pos - t->position;
        t->position = e.pos;
        t->phase = TouchPhase::Ended;
        changes_.push_back({PointerChange::Kind::Up, e.finger, e.pos});
      }
      return;
    case EventKind::TouchCancel:
      if (Touch* t = findTouch(e.finger)) {
        t->phase = TouchPhase::Canceled;
        // A cancel event has no position of its own, so the last known one is reported.
        changes_.push_back({PointerChange::Kind::Cancel, e.finger, t->position});
      }
      return;
  }
}

// With dt 0.1 and target -1, a value of 0.5 first snaps to 0 and then becomes -0.3. With target 0,
// 0.2 would fall by 0.3 and stops at 0 instead of crossing it.
void Input::updateAxis(float& value, float target, float dt) {
  if (target != 0) {
    if (value != 0 && (value > 0) != (target > 0)) value = 0;  // snap on reversal
    value = std::clamp(value + target * kAxisSensitivity * dt, -1.0f, 1.0f);
  } else {
    float m = std::max(0.0f, std::fabs(value) - kAxisGravity * dt);
    value = std::copysign(m, value);
    // copysign turns a negative value that has decayed fully into -0; this stores a plain 0.
    if (m == 0) value = 0;
  }
}

void Input::onStage(Stage s) {
  if (s != Stage::Input) return;
  // Last frame's edges end now; touches that ended last frame leave the list.
  for (auto& k : keys_) k.down = k.up = false;
  for (auto& b : mouse_) b.down = b.up = false;
  mouseDelta_ = {};
  changes_.clear();
  std::erase_if(touches_, [](const Touch& t) {
    return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
  });
  // Surviving touches start the frame as Stationary, and a move applied below turns them into
  // Moved. This must come before the events, or it would erase their phases and deltas.
  for (Touch& t : touches_) {
    t.phase = TouchPhase::Stationary;
    t.deltaPosition = {};
  }
  // Swap so that injections made while applying land in the next frame.
  applying_.swap(queue_);
  for (const Event& e : applying_) apply(e);
  applying_.clear();
  // The axes are stepped after the events, so a key pressed this frame already moves its axis.
  float dt = static_cast<float>(world_.unscaledDeltaTime());
  updateAxis(horizontal_, axisRaw(Axis::Horizontal), dt);
  updateAxis(vertical_, axisRaw(Axis::Vertical), dt);
}

}  // namespace motorua
