#pragma once
// Root of a UI tree. A screen-space canvas covers the screen; its children are laid out in
// reference pixels scaled to the screen. Higher sort orders draw on top and take pointers
// first. A world-space canvas (marker labels) is drawn in the scene and takes no pointers.

#include "platform/core/Component.h"
#include "platform/math/Vec.h"

namespace motorua {

class Canvas : public Component {
 public:
  Vec2 referenceResolution{1280, 720};
  /// 0 scales with the width, 1 with the height, between blends the two.
  float matchWidthOrHeight = 0.5f;
  int sortOrder = 0;
  bool worldSpace = false;

  /// Screen pixels per reference pixel on a screen of this size.
  float scaleFor(Vec2 screen) const;

  void reflect(Reflector& r) override {
    r.field("referenceResolution", referenceResolution);
    r.field("matchWidthOrHeight", matchWidthOrHeight);
    r.field("sortOrder", sortOrder);
    r.field("worldSpace", worldSpace);
  }
  void onEnable() override;
  void onDisable() override;
};

}  // namespace motorua
