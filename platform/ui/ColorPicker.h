#pragma once
// A colour editor with the colour it started from beside it. Code sets colours without an event;
// onColorChanged fires on each user change (every frame of a drag in the window).

#include "platform/ui/BoundEvent.h"
#include "platform/ui/Selectable.h"

namespace motorua {

class ColorPicker : public Selectable {
 public:
  BoundEvent<Color> onColorChanged;

  Color color() const { return color_; }
  void setColor(Color c) { color_ = c; }
  /// A user's change.
  void pick(Color c);
  /// The colour the edit started from, shown beside the current one for comparison.
  Color startingColor() const { return starting_; }
  void setStartingColor(Color c) { starting_ = c; }

  void reflect(Reflector& r) override {
    Selectable::reflect(r);
    r.field("color", color_);
    r.field("startingColor", starting_);
    r.field("onColorChanged", onColorChanged);
  }

 private:
  Color color_ = Color::white();
  Color starting_ = Color::white();
};

}  // namespace motorua
