#pragma once
// Stacks its active children from its top down, each at its own height with `spacing` between,
// and takes their total as its own height, so a scroll view's content grows with its rows.

#include "platform/core/Component.h"

namespace motorua {

class VerticalLayout : public Component {
 public:
  float spacing = 4;  // reference pixels between two children

  void reflect(Reflector& r) override { r.field("spacing", spacing); }
  void onAfterFrame() override { arrange(); }
  /// Places the children now (also after every frame).
  void arrange();
};

}  // namespace motorua
