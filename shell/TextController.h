#pragma once
// A label that shows a slider's value.

#include <string>

#include "platform/core/Component.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Slider.h"

namespace motorua {

class TextController : public Component {
 public:
  Ref<Slider> slider;

  void reflect(Reflector& r) override { r.field("slider", slider); }
  void onCreate() override;
  void onFrame() override;

  /// `value` in the shortest form that reads back the same, with `separator` for decimals.
  static std::string generalFormat(float value, char separator);

 private:
  Ref<Text> label_;
};

}  // namespace motorua
