#pragma once
// Day (06:00 to 17:59) and night from the clock's hour: on each change the directional light
// blends to the other colour and intensity over 2 s, the sky's "_Blend" moves to 0 or 1 over
// 2 s, and the sun, the moon and the night lights are switched.

#include <memory>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/math/Color.h"
#include "platform/render/Light.h"
#include "world/SistemaHora/Clock.h"

namespace motorua {

class Material;

class Climate : public Component {
 public:
  static constexpr double kBlendSeconds = 2;

  Ref<Clock> clock;                        // required
  Ref<Light> directionalLight;             // required
  Color dayLightColor = Color::white();    // the light's colour by day
  Color nightLightColor = Color::white();  // and by night
  float dayLightIntensity = 1;             // multiplier on the colour by day
  float nightLightIntensity = 0.2f;        // and by night
  std::string blendedSkybox;               // optional sky material; "_Blend" 0 day, 1 night
  Ref<GameObject> Sun, Moon, Luzes;        // optional: shown by day, by night, night lights

  bool isNight() const { return isNight_; }
  /// True for hours before 06:00 and from 18:00 on.
  static bool nightAt(int hour) { return hour < 6 || hour >= 18; }

  void reflect(Reflector& r) override;
  void onStart() override;
  void onFrame() override;
  void GoDay();
  void GoNight();

 private:
  void go(Color color, float intensity, float blend, bool night);
  Routine TransitionTo(Color target, float intensity);
  Routine BlendSkybox(float target);

  std::shared_ptr<Material> sky_;
  bool isNight_ = false;
  RoutineHandle transitionRoutine_;
};

}  // namespace motorua
