#pragma once
// Turns the garage's orbit camera from one-finger drags across the middle third of the screen:
// the heading follows the last step's horizontal drag.

#include <optional>

#include "platform/core/Component.h"

namespace motorua {

class DragCamera : public Component {
 public:
  static constexpr float kDegreesPerPixel = 0.3f;

  std::optional<float> lastX;  // the finger's x at the previous physics step, in pixels

  void onPhysicsStep() override;
};

}  // namespace motorua
