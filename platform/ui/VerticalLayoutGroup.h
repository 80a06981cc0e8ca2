#pragma once
// Stacks the active children of its element from the top down, each as wide as the element
// less the padding and as tall as its own height, in child order. Laid out every frame, so
// buttons made or destroyed by code fall into place.

#include "platform/core/Component.h"

namespace motorua {

class VerticalLayoutGroup : public Component {
 public:
  float padding = 8;  // reference pixels around the stack
  float spacing = 6;  // reference pixels between children

  /// Places the children now.
  void layout();

  void reflect(Reflector& r) override {
    r.field("padding", padding);
    r.field("spacing", spacing);
  }
  void onStart() override { layout(); }
  void onFrame() override { layout(); }
};

}  // namespace motorua
