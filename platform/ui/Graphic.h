#pragma once
// Visual UI elements. A raycast target catches pointers over it, so elements below it (in
// draw order) do not get them.

#include <string>

#include "platform/core/Component.h"
#include "platform/math/Color.h"

namespace motorua {

class Graphic : public Component {
 public:
  Color color = Color::white();
  bool raycastTarget = true;

  void reflect(Reflector& r) override {
    r.field("color", color);
    r.field("raycastTarget", raycastTarget);
  }
};

class Image : public Graphic {
 public:
  std::string sprite;    // sprite name in content; empty draws a plain rect of the colour
  float fillAmount = 1;  // 0 ... 1, filled from the left

  void reflect(Reflector& r) override {
    Graphic::reflect(r);
    r.field("sprite", sprite);
    r.field("fillAmount", fillAmount);
  }
};

enum class TextAlignment {
  UpperLeft,
  UpperCenter,
  UpperRight,
  MiddleLeft,
  MiddleCenter,
  MiddleRight,
  LowerLeft,
  LowerCenter,
  LowerRight
};

/// A label. The text is always drawn as plain text: no markup, never a format string.
class Text : public Graphic {
 public:
  std::string text;  // UTF-8, "\n" breaks lines
  int fontSize = 14;
  TextAlignment alignment = TextAlignment::UpperLeft;
  bool wrap = false;  // long lines break at the label's width; the block is aligned as a whole

  void reflect(Reflector& r) override {
    Graphic::reflect(r);
    r.field("text", text);
    r.field("fontSize", fontSize);
    r.field("alignment", alignment);
    r.field("wrap", wrap);
  }
};

}  // namespace motorua
