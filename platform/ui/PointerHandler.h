#pragma once
// Pointer events on UI elements. A component that also derives from PointerHandler receives
// the pointer that goes down on its object (or on a child that does not handle it), keeps it
// until it goes up, and is told of its moves. A held element whose object is hidden or whose
// component is disabled receives its release at the next input stage, so nothing stays held.

#include "platform/math/Vec.h"

namespace motorua {

struct PointerEvent {
  int pointerId = 0;   // finger id, or Input::kMousePointer
  Vec2 position;       // screen pixels, origin bottom left
  Vec2 delta;          // since the previous event of this pointer
  Vec2 pressPosition;  // where it went down
};

class PointerHandler {
 public:
  virtual ~PointerHandler() = default;
  /// False while the element ignores pointers (a non-interactable widget).
  virtual bool acceptsPointer() const { return true; }
  virtual void onPointerDown(const PointerEvent&) {}
  virtual void onPointerUp(const PointerEvent&) {}
  /// Up over the same element that took the down.
  virtual void onPointerClick(const PointerEvent&) {}
  virtual void onPointerDrag(const PointerEvent&) {}
};

}  // namespace motorua
