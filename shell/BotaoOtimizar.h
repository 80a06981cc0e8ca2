#pragma once
// The draw-distance slider: four levels of the far clip distance of the local bike's two
// orbit cameras ("Zelvo1" and "Zelvo2").

#include "platform/camera/FreeLookCamera.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Slider.h"

namespace motorua {

class BotaoOtimizar : public Component {
 public:
  Ref<GameObject> actualMoto;  // the bike whose cameras are adjusted
  Ref<FreeLookCamera> zelvo1;  // the orbit camera on its child "Zelvo1"
  Ref<FreeLookCamera> zelvo2;  // the orbit camera on its child "Zelvo2"
  Ref<Slider> sliderOptimization;
  int optimizationCamRange = 0;  // 0 ... 3, from the farthest to the nearest

  void reflect(Reflector& r) override;
  void onStart() override;
  void onFrame() override;
  void UpdateSliderOptimization();

  /// The far clip distance of a level, or a negative value for a level outside 0 ... 3.
  static float distanceOf(int level);

 private:
  void lookUp();
  Ref<GameObject> warnedAbout_;  // the bike whose missing cameras were reported
};

}  // namespace motorua
