#pragma once
// A vertical scroll view: `content` (taller than this view) moves under it. The normalised
// position is 1 at the top and 0 at the bottom; onValueChanged fires with it when it changes.

#include "platform/ui/BoundEvent.h"
#include "platform/ui/PointerHandler.h"
#include "platform/ui/RectTransform.h"

namespace motorua {

class ScrollView : public Component, public PointerHandler {
 public:
  Ref<RectTransform> content;  // anchored at this view's top
  BoundEvent<float> onValueChanged;

  float verticalNormalizedPosition() const { return position_; }
  void setVerticalNormalizedPosition(float v);
  /// Scrolls by a drag of `screenDy` pixels (up moves the content up, toward the end).
  void scrollBy(float screenDy);

  void reflect(Reflector& r) override {
    r.field("content", content);
    r.field("verticalNormalizedPosition", position_);
    r.field("onValueChanged", onValueChanged);
  }
  void onStart() override { apply(); }
  void onPointerDrag(const PointerEvent& e) override { scrollBy(e.delta.y); }

 private:
  /// Scrollable height in reference pixels, 0 when the content fits.
  float range(float* scale) const;
  void apply();
  float position_ = 1;
};

}  // namespace motorua
