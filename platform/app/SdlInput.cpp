// SDL events into the input model (keys, mouse, touches, text), the UI's typed text and the
// application's focus and pause notifications.

#include <SDL.h>

#include "platform/app/WindowParts.h"
#include "platform/input/Input.h"
#include "platform/ui/Ui.h"

namespace motorua {

namespace {

// Maps by scancode, so by a key's place on the keyboard and not by the letter its layout prints.
// The three ranges are mapped by offset: scancode C is A + 2 and becomes Key::A + 2, which holds
// only while Key lists its letters, digits 1 to 9 and function keys without gaps and in SDL's
// order. An unmapped key gives nullopt and is dropped by the caller.
std::optional<Key> keyOf(SDL_Scancode s) {
  if (s >= SDL_SCANCODE_A && s <= SDL_SCANCODE_Z)
    return static_cast<Key>(static_cast<int>(Key::A) + (s - SDL_SCANCODE_A));
  if (s >= SDL_SCANCODE_1 && s <= SDL_SCANCODE_9)
    return static_cast<Key>(static_cast<int>(Key::Digit1) + (s - SDL_SCANCODE_1));
  if (s >= SDL_SCANCODE_F1 && s <= SDL_SCANCODE_F12)
    return static_cast<Key>(static_cast<int>(Key::F1) + (s - SDL_SCANCODE_F1));
  switch (s) {
    // SDL numbers 0 after 9, so it falls outside the digit range above.
    case SDL_SCANCODE_0:
      return Key::Digit0;
    case SDL_SCANCODE_SPACE:
      return Key::Space;
    case SDL_SCANCODE_RETURN:
    case SDL_SCANCODE_KP_ENTER:
      return Key::Enter;
    case SDL_SCANCODE_ESCAPE:
    case SDL_SCANCODE_AC_BACK:  // the phone's back key reads as Escape
      return Key::Escape;
    case SDL_SCANCODE_BACKSPACE:
      return Key::Backspace;
    case SDL_SCANCODE_TAB:
      return Key::Tab;
    case SDL_SCANCODE_LSHIFT:
      return Key::LeftShift;
    case SDL_SCANCODE_RSHIFT:
      return Key::RightShift;
    case SDL_SCANCODE_LCTRL:
      return Key::LeftControl;
    case SDL_SCANCODE_RCTRL:
      return Key::RightControl;
    case SDL_SCANCODE_LALT:
      return Key::LeftAlt;
    case SDL_SCANCODE_RALT:
      return Key::RightAlt;
    case SDL_SCANCODE_UP:
      return Key::Up;
    case SDL_SCANCODE_DOWN:
      return Key::Down;
    case SDL_SCANCODE_LEFT:
      return Key::Left;
    case SDL_SCANCODE_RIGHT:
      return Key::Right;
    default:
      return std::nullopt;
  }
}

// Extra buttons, such as the side ones, give nullopt, and feedEvent drops their events.
std::optional<MouseButton> buttonOf(Uint8 b) {
  switch (b) {
    case SDL_BUTTON_LEFT:
      return MouseButton::Left;
    case SDL_BUTTON_RIGHT:
      return MouseButton::Right;
    case SDL_BUTTON_MIDDLE:
      return MouseButton::Middle;
    default:
      return std::nullopt;
  }
}

}  // namespace

// Returns false only for SDL_QUIT. A left press or a new touch is offered to the drawing first,
// because open dropdown lists and colour fields are hit-tested there; the input model gets it only
// if the drawing declines.
bool feedEvent(World& world, UiDrawing& drawing, const SDL_Event& e, const WindowMetrics& m) {
  Input& input = world.systemOrAdd<Input>();
  Ui& ui = world.systemOrAdd<Ui>();
  drawing.processEvent(e);
  // Window coordinates (top-left origin) to drawable pixels with the origin bottom left.
  const float sx = m.windowWidth > 0 ? static_cast<float>(m.drawableWidth) / m.windowWidth : 1;
  const float sy = m.windowHeight > 0 ? static_cast<float>(m.drawableHeight) / m.windowHeight : 1;
  // With a 1280x720 window on 2560x1440 pixels both factors are 2, so a click at (100, 50) becomes
  // (200, 1340). A window of zero size falls back to a factor of 1 instead of dividing by zero.
  auto mousePoint = [&](int x, int y) {
    return Vec2{x * sx, static_cast<float>(m.drawableHeight) - y * sy};
  };
  // SDL gives finger positions as fractions of the window, so the window size plays no part: (0.5,
  // 0.25) on 2560x1440 pixels becomes (1280, 1080).
  auto fingerPoint = [&](float nx, float ny) {
    return Vec2{nx * m.drawableWidth, (1 - ny) * m.drawableHeight};
  };
  // Cuts SDL's 64-bit id to its low 30 bits, which fit an int and are never negative. The same
  // finger keeps the same number from down to up.
  auto finger = [](SDL_FingerID id) { return static_cast<int>(id & 0x3FFFFFFF); };

  switch (e.type) {
    case SDL_QUIT:
      return false;
    case SDL_KEYDOWN:
      // Auto-repeat is dropped, so a held key counts as one press.
      if (!e.key.repeat)
        if (auto k = keyOf(e.key.keysym.scancode)) input.keyDown(*k);
      break;
    case SDL_KEYUP:
      if (auto k = keyOf(e.key.keysym.scancode)) input.keyUp(*k);
      break;
    case SDL_TEXTINPUT:
      // Typed text comes as UTF-8 through its own event, with layout and accents already applied,
      // which scancodes cannot give.
      ui.textInput(e.text.text);
      break;
    case SDL_MOUSEMOTION:
      if (e.motion.which == SDL_TOUCH_MOUSEID) break;  // touches arrive as fingers too
      drawing.pointerMove(Input::kMousePointer, mousePoint(e.motion.x, e.motion.y));
      input.pointerMove(mousePoint(e.motion.x, e.motion.y));
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (e.button.which == SDL_TOUCH_MOUSEID) break;
      auto b = buttonOf(e.button.button);
      if (!b) break;
      Vec2 p = mousePoint(e.button.x, e.button.y);
      if (e.type == SDL_MOUSEBUTTONDOWN) {
        if (*b == MouseButton::Left && drawing.pointerDown(Input::kMousePointer, p)) break;
        input.pointerDown(*b, p);
      } else {
        if (*b == MouseButton::Left) drawing.pointerUp(Input::kMousePointer);
        input.pointerUp(*b, p);
      }
      break;
    }
    case SDL_FINGERDOWN: {
      Vec2 p = fingerPoint(e.tfinger.x, e.tfinger.y);
      if (!drawing.pointerDown(finger(e.tfinger.fingerId), p))
        input.touchBegin(finger(e.tfinger.fingerId), p);
      break;
    }
    case SDL_FINGERMOTION: {
      Vec2 p = fingerPoint(e.tfinger.x, e.tfinger.y);
      drawing.pointerMove(finger(e.tfinger.fingerId), p);
      input.touchMove(finger(e.tfinger.fingerId), p);
      break;
    }
    case SDL_FINGERUP:
      drawing.pointerUp(finger(e.tfinger.fingerId));
      input.touchEnd(finger(e.tfinger.fingerId), fingerPoint(e.tfinger.x, e.tfinger.y));
      break;
    case SDL_APP_WILLENTERBACKGROUND:
      // Going to the background and being minimised both pause, so the current state is checked
      // before another pause is posted.
      if (!world.app().paused()) world.app().postPause(true);
      break;
    case SDL_APP_DIDENTERFOREGROUND:
      if (world.app().paused()) world.app().postPause(false);
      break;
    case SDL_WINDOWEVENT:
      switch (e.window.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED:
          world.app().postFocus(true);
          break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          // Whatever was held stays held otherwise: a throttle key, a finger on a button.
          input.releaseAll();
          world.app().postFocus(false);
          break;
        case SDL_WINDOWEVENT_MINIMIZED:
          if (!world.app().paused()) world.app().postPause(true);
          break;
        case SDL_WINDOWEVENT_RESTORED:  // also after a maximise: only a minimise paused
          if (world.app().paused()) world.app().postPause(false);
          break;
        default:
          break;
      }
      break;
    default:
      break;
  }
  return true;
}

}  // namespace motorua
