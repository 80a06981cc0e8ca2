#pragma once
// Lights: one directional light (the sun or moon) lights and shadows the scene; point and
// spot lights add to it, the nearest few per camera.

#include <string>

#include "platform/core/Component.h"
#include "platform/math/Color.h"

namespace motorua {

enum class LightType { Directional, Point, Spot };
enum class LightShadows { None, Soft };

class Light : public Component {
 public:
  void reflect(Reflector& r) override;
  void onCreate() override;
  void onDestroy() override;

  LightType type = LightType::Directional;
  Color color = Color::white();
  float intensity = 1;   // multiplier on the colour
  float range = 10;      // metres, point and spot lights
  float spotAngle = 30;  // full cone angle in degrees
  LightShadows shadows = LightShadows::Soft;
};

const char* toString(LightType t);
const char* toString(LightShadows s);

}  // namespace motorua
