/*
 * Rewrites the label from the slider every frame, but only when the formatted text differs.
 */
#include "shell/TextController.h"

#include <charconv>

#include "platform/core/World.h"

namespace motorua {

std::string TextController::generalFormat(float value, char separator) {
  char buf[32];
  // to_chars ignores the locale and writes a dot, which the loop swaps: 0.5 with ',' becomes
  // "0,5". An error gives empty text.
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
  std::string text(buf, ec == std::errc{} ? end : buf);
  for (char& c : text)
    if (c == '.') c = separator;
  return text;
}

void TextController::onCreate() {
  label_ = gameObject().getComponent<Text>();
}

void TextController::onFrame() {
  std::string text = generalFormat(slider->value(), world().app().decimalSeparator());
  if (label_->text != text) label_->text = std::move(text);
}

}  // namespace motorua
