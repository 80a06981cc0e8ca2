#pragma once
// A single-line text box. A click focuses it; while focused it takes typed text, Backspace
// deletes the last character and Enter ends the edit. characterLimit counts characters
// (code points), 0 for none. onValueChanged fires on each change, onEndEdit when editing ends.
// The text label, when given, shows the text followed by one zero-width space (U+200B), as the
// toolkit's field has always drawn it: code that reads the label sees that trailing space.

#include <string>

#include "platform/core/Object.h"
#include "platform/ui/BoundEvent.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Selectable.h"

namespace motorua {

class InputField : public Selectable {
 public:
  int characterLimit = 0;
  BoundEvent<std::string> onValueChanged;
  BoundEvent<std::string> onEndEdit;
  Ref<Text> textComponent;  // shows the text

  const std::string& text() const { return text_; }
  void setText(std::string t) { set(std::move(t), true); }
  void setTextWithoutNotify(std::string t) { set(std::move(t), false); }
  bool focused() const { return focused_; }

  // User editing (the UI model routes keys and typed text here).
  void type(std::string_view utf8);
  void backspace();
  void endEdit();

  void reflect(Reflector& r) override {
    Selectable::reflect(r);
    r.field("text", text_);
    r.field("characterLimit", characterLimit);
    r.field("onValueChanged", onValueChanged);
    r.field("onEndEdit", onEndEdit);
    r.field("textComponent", textComponent);
  }
  void onCreate() override {
    set(text_, false);
    show();
  }
  void onPointerClick(const PointerEvent&) override;
  void onDisable() override;

 private:
  friend class Ui;
  void set(std::string t, bool notify);
  void show();
  std::string text_;
  bool focused_ = false;
};

}  // namespace motorua
