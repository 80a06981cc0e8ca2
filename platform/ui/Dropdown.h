#pragma once
// A list of text options and the index of the chosen one. Code sets options and value
// without events; onValueChanged fires only on a user's choice of another option. The caption
// label, when given, always shows the chosen option's text.

#include <string>
#include <vector>

#include "platform/core/Object.h"
#include "platform/ui/BoundEvent.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Selectable.h"

namespace motorua {

class Dropdown : public Selectable {
 public:
  BoundEvent<int> onValueChanged;
  Ref<Text> captionText;  // shows the chosen option

  const std::vector<std::string>& options() const { return options_; }
  int value() const { return value_; }
  /// The chosen option's text, "" when there are no options.
  const std::string& selectedText() const;
  /// The list is open (the window draws it); a click opens and closes it.
  bool expanded() const { return expanded_; }

  void clearOptions();
  void addOptions(const std::vector<std::string>& more);
  void setValue(int index);
  /// A user's choice: sets the value, closes the list and raises onValueChanged if changed.
  void choose(int index);

  void reflect(Reflector& r) override {
    Selectable::reflect(r);
    r.field("options", options_);
    r.field("value", value_);
    r.field("onValueChanged", onValueChanged);
    r.field("captionText", captionText);
  }
  void onCreate() override { setValue(value_); }
  void onPointerClick(const PointerEvent&) override { expanded_ = !expanded_; }
  void onDisable() override;

 private:
  int constrain(int index) const;
  void showCaption();
  std::vector<std::string> options_;
  int value_ = 0;
  bool expanded_ = false;
};

}  // namespace motorua
