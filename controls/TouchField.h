#pragma once
// A screen area that reports how far the pointer that went down on it moved since the last
// frame. Only that pointer is followed: a finger by its id, or the mouse.

#include "platform/core/Component.h"
#include "platform/math/Vec.h"
#include "platform/ui/PointerHandler.h"

namespace motorua {

class Input;

class TouchField : public Component, public PointerHandler {
 public:
  Vec2 TouchDist;   // pixels moved since the last frame; (0, 0) when not pressed
  Vec2 PointerOld;  // pointer position at the last frame
  int PointerId = 0;
  bool Pressed = false;

  void reflect(Reflector& r) override;
  void onCreate() override;
  void onFrame() override;
  void onPointerDown(const PointerEvent& e) override;
  void onPointerUp(const PointerEvent& e) override;

 private:
  Input* input_ = nullptr;
};

}  // namespace motorua
