#pragma once
// The label of a delivery marker: turned toward the camera, scaled with its distance from the
// camera so it keeps its size on screen, and showing the local bike's distance to it.

#include "platform/core/Component.h"
#include "platform/core/Transform.h"
#include "platform/ui/Graphic.h"

namespace motorua {

class DeliveryDistance : public Component {
 public:
  static constexpr float kScalePerMetre = 0.03f;  // label scale per metre from the camera

  Ref<Text> distanceText;        // shows the distance, "37 m"
  float distance = 0;            // metres from the local bike; the job logic starts it at 100
  float distanceFromCamera = 0;  // metres
  Ref<Transform> thisT;          // the label's own transform, taken at start

  /// "37 m" for 37.8: the distance truncated to whole metres.
  static std::string distanceLabel(float metres);

  void reflect(Reflector& r) override;
  void onStart() override;
  void onFrame() override;
};

}  // namespace motorua
