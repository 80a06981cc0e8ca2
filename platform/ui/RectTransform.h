#pragma once
// Placement of a UI element inside its parent element or canvas: anchors in 0 ... 1 of the
// parent's rect, offsets in the canvas's reference pixels (scaled with the screen), a pivot.

#include "platform/core/Component.h"
#include "platform/math/Vec.h"

namespace motorua {

/// A rectangle in screen pixels, origin bottom left.
struct ScreenRect {
  Vec2 min, max;
  Vec2 size() const { return max - min; }
  Vec2 center() const { return (min + max) * 0.5f; }
  bool contains(Vec2 p) const {
    return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y;
  }
};

class RectTransform : public Component {
 public:
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 anchoredPosition;     // pivot offset from the anchor point, reference pixels
  Vec2 sizeDelta{100, 100};  // size beyond the anchors' span, reference pixels
  Vec2 pivot{0.5f, 0.5f};

  /// The rect inside `parent` (screen pixels) at `scale` screen pixels per reference pixel.
  ScreenRect place(const ScreenRect& parent, float scale) const {
    Vec2 p = parent.size();
    Vec2 a0{parent.min.x + p.x * anchorMin.x, parent.min.y + p.y * anchorMin.y};
    Vec2 a1{parent.min.x + p.x * anchorMax.x, parent.min.y + p.y * anchorMax.y};
    Vec2 span = a1 - a0;
    Vec2 size = span + sizeDelta * scale;
    Vec2 at{a0.x + span.x * pivot.x + anchoredPosition.x * scale,
            a0.y + span.y * pivot.y + anchoredPosition.y * scale};
    Vec2 min{at.x - size.x * pivot.x, at.y - size.y * pivot.y};
    return {min, min + size};
  }

  void reflect(Reflector& r) override {
    r.field("anchorMin", anchorMin);
    r.field("anchorMax", anchorMax);
    r.field("anchoredPosition", anchoredPosition);
    r.field("sizeDelta", sizeDelta);
    r.field("pivot", pivot);
  }
};

}  // namespace motorua
