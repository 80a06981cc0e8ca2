#pragma once
// One device's keyboard, mouse and touch state. The front end, the headless runner and tests
// inject events at any time; they take effect at the next input stage, so game code sees
// a state that is constant for the whole frame. Screen coordinates are pixels with the
// origin at the bottom left and y up.

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/core/World.h"
#include "platform/input/Key.h"
#include "platform/math/Vec.h"

namespace motorua {

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
  int fingerId = 0;
  Vec2 position;       // screen pixels
  Vec2 deltaPosition;  // pixels moved since the previous frame
  TouchPhase phase = TouchPhase::Began;
};

enum class MouseButton { Left, Right, Middle };

/// Named axes read by game code.
enum class Axis {
  MouseX,      // "Mouse X": mouse motion this frame, kMouseAxisPerPixel per pixel
  MouseY,      // "Mouse Y"
  Horizontal,  // "Horizontal": A/D and left/right arrows, smoothed
  Vertical,    // "Vertical": W/S and up/down arrows, smoothed
};

/// A pointer going down, moving or up this frame, in injection order. The left mouse button
/// is pointer kMousePointer; a touch is its finger id. The UI model consumes these.
struct PointerChange {
  enum class Kind { Down, Move, Up, Cancel } kind;
  int pointerId;
  Vec2 position;
};

class Input : public WorldSystem {
 public:
  static constexpr int kMousePointer = -1;
  static constexpr float kMouseAxisPerPixel = 0.1f;
  // Keyboard axes move toward their target at this rate per second, fall back to 0 at the
  // gravity rate, and snap to 0 first when the direction reverses.
  static constexpr float kAxisSensitivity = 3.0f;
  static constexpr float kAxisGravity = 3.0f;

  explicit Input(World& world);

  // ---- queries (constant within a frame) ----
  bool held(Key k) const { return state(k).held; }
  bool wentDown(Key k) const { return state(k).down; }
  bool wentUp(Key k) const { return state(k).up; }
  /// Smoothed axis value in -1 ... 1 (raw for the mouse axes).
  float axis(Axis a) const;
  /// -1, 0 or 1 from the keys alone; the mouse axes read as in axis().
  float axisRaw(Axis a) const;
  /// By content name ("Mouse X", "Vertical" ...); 0 for an unknown name.
  float axis(std::string_view name) const;
  float axisRaw(std::string_view name) const;

  bool mouseHeld(MouseButton b) const { return mouse_[index(b)].held; }
  bool mouseWentDown(MouseButton b) const { return mouse_[index(b)].down; }
  bool mouseWentUp(MouseButton b) const { return mouse_[index(b)].up; }
  Vec2 mousePosition() const { return mousePos_; }
  Vec2 mouseDelta() const { return mouseDelta_; }

  /// Touches in the order they began; ended ones stay listed for the frame they end in.
  int touchCount() const { return static_cast<int>(touches_.size()); }
  /// Checked: an index out of range throws MissingReference.
  const Touch& touch(int index) const { return at(touches_, index); }
  const std::vector<Touch>& touches() const { return touches_; }

  const std::vector<PointerChange>& pointerChanges() const { return changes_; }

  /// Screen size in pixels; the window passes its own, headless runs keep 1280 x 720.
  Vec2 screenSize() const { return screen_; }
  void setScreenSize(Vec2 size) { screen_ = size; }

  // ---- injection (applied at the next input stage, in call order) ----
  void keyDown(Key k) { push({EventKind::KeyDown, k, {}, 0, 0}); }
  void keyUp(Key k) { push({EventKind::KeyUp, k, {}, 0, 0}); }
  void pointerMove(Vec2 pos) { push({EventKind::MouseMove, Key::None, pos, 0, 0}); }
  void pointerDown(MouseButton b, Vec2 pos) {
    push({EventKind::MouseDown, Key::None, pos, index(b), 0});
  }
  void pointerUp(MouseButton b, Vec2 pos) {
    push({EventKind::MouseUp, Key::None, pos, index(b), 0});
  }
  void touchBegin(int finger, Vec2 pos) {
    push({EventKind::TouchBegin, Key::None, pos, 0, finger});
  }
  void touchMove(int finger, Vec2 pos) { push({EventKind::TouchMove, Key::None, pos, 0, finger}); }
  void touchEnd(int finger, Vec2 pos) { push({EventKind::TouchEnd, Key::None, pos, 0, finger}); }
  void touchCancel(int finger) { push({EventKind::TouchCancel, Key::None, {}, 0, finger}); }
  /// Releases everything held (focus lost): keys, buttons and touches.
  void releaseAll();

  void onStage(Stage s) override;

 private:
  enum class EventKind {
    KeyDown,
    KeyUp,
    MouseMove,
    MouseDown,
    MouseUp,
    TouchBegin,
    TouchMove,
    TouchEnd,
    TouchCancel
  };
  struct Event {
    EventKind kind;
    Key key;
    Vec2 pos;
    int button;
    int finger;
  };
  struct ButtonState {
    bool held = false, down = false, up = false;
  };

  static int index(MouseButton b) { return static_cast<int>(b); }
  const ButtonState& state(Key k) const { return keys_[static_cast<size_t>(k)]; }
  void push(const Event& e) { queue_.push_back(e); }
  void apply(const Event& e);
  Touch* findTouch(int finger);
  void updateAxis(float& value, float target, float dt);

  World& world_;
  std::vector<Event> queue_, applying_;
  std::array<ButtonState, kKeyCount> keys_{};
  std::array<ButtonState, 3> mouse_{};
  Vec2 mousePos_, mouseDelta_;
  std::vector<Touch> touches_;
  std::vector<PointerChange> changes_;
  float horizontal_ = 0, vertical_ = 0;
  Vec2 screen_{1280, 720};
};

}  // namespace motorua
