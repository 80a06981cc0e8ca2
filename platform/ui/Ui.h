#pragma once
// The UI model of one World: canvases, layout in screen pixels, hit testing, pointer capture
// and event dispatch. Pointer events, typed text and scripted actions are dispatched at the
// input stage, right after the input model updates, never in the middle of other callbacks.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Result.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/math/Color.h"
#include "platform/ui/RectTransform.h"

namespace motorua {

class Canvas;
class InputField;

class Ui : public WorldSystem {
 public:
  explicit Ui(World& world);

  Input& input() const { return input_; }
  Vec2 screenSize() const { return input_.screenSize(); }

  /// Enabled screen-space and world-space root canvases, bottom first (draw order).
  const std::vector<Canvas*>& canvases();
  /// The element's rect in screen pixels and the screen pixels per reference pixel of its
  /// canvas; an error when it is not under an enabled screen-space canvas.
  Result<ScreenRect> screenRect(const GameObject& go, float* scale = nullptr) const;
  /// The object that a pointer going down at `p` reaches (the topmost raycast target, then
  /// up to the first object that handles pointers), or nullptr when nothing takes it.
  GameObject* hitTest(Vec2 p);
  /// Moves the element so its centre is at `p` (screen pixels).
  void centerAt(RectTransform& rt, Vec2 p) const;

  // Scripted user actions on an active object by path, dispatched at the next input stage
  // as if a pointer went down or up on the object's centre. An error when the object is
  // missing, inactive or lacks the widget.
  Result<void> press(std::string_view path);
  Result<void> release(std::string_view path);
  Result<void> click(std::string_view path);
  Result<void> choose(std::string_view dropdownPath, int index);
  Result<void> slide(std::string_view sliderPath, float value);
  Result<void> type(std::string_view inputFieldPath, std::string text);
  Result<void> endEdit(std::string_view inputFieldPath);
  Result<void> pickColor(std::string_view pickerPath, Color c);

  /// Text typed on the keyboard, for the focused input field.
  void textInput(std::string_view utf8) { typed_ += utf8; }
  InputField* focused() const;
  /// Moves the keyboard focus; the field that loses it ends its edit.
  void focus(InputField* field);

  // Engine hooks.
  void canvasEnabled(Canvas& c);
  void canvasDisabled(Canvas& c);
  /// A held element's component was disabled: release it at the next dispatch.
  void cancelHeld(const Component& c);

  void onStage(Stage s) override;
  void onActiveChanged(GameObject& go, bool active) override;

 private:
  friend class InputField;
  struct Capture {
    int pointerId;
    Ref<GameObject> object;
    std::vector<Ref<Component>> handlers;
    Vec2 pressPosition, lastPosition;
    bool cancel = false;
  };
  enum class ActionKind { Press, Release, Click, Choose, Slide, Type, EndEdit, PickColor };
  struct Action {
    ActionKind kind;
    Ref<GameObject> object;
    int i = 0;
    float f = 0;
    std::string s{};
    Color c{};
  };

  Result<GameObject*> resolve(std::string_view path) const;
  template <class W>
  Result<void> queueFor(std::string_view path, const char* widget, Action a);
  void sortCanvases();
  bool down(int pointerId, Vec2 p, GameObject* target);
  void move(int pointerId, Vec2 p);
  void up(int pointerId, Vec2 p, bool canClick, bool scripted);
  void releaseCapture(size_t index, Vec2 p, bool click);
  GameObject* handlerObject(GameObject* hit) const;
  void runAction(Action& a);
  void hitWalk(GameObject& go, const ScreenRect& parent, float scale, Vec2 p, GameObject*& hit);

  World& world_;
  Input& input_;
  struct CanvasEntry {
    Canvas* canvas;
    std::uint64_t seq;
  };
  std::vector<CanvasEntry> entries_;
  std::vector<Canvas*> sorted_;
  std::uint64_t canvasSeq_ = 0;
  std::vector<Capture> captures_;
  std::vector<Action> actions_, running_;
  std::string typed_;
  Ref<InputField> focused_;
  int nextScriptPointer_ = kScriptPointerBase;
  static constexpr int kScriptPointerBase = -100;
};

}  // namespace motorua
