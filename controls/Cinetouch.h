#pragma once
// Turns one free-look camera by a touch field's drag: horizontal pixels turn the heading,
// vertical pixels move it between its orbits.

#include "controls/TouchField.h"
#include "platform/camera/FreeLookCamera.h"
#include "platform/core/Component.h"

namespace motorua {

class Cinetouch : public Component {
 public:
  Ref<FreeLookCamera> cineCam;
  Ref<TouchField> touchField;
  float SenstivityX = 2;  // heading: 200 x this degrees per pixel-second
  float SenstivityY = 2;  // vertical axis per pixel-second

  void reflect(Reflector& r) override;
  void onFrame() override;
};

}  // namespace motorua
