#pragma once
// The game's options panel: volume, graphics quality, shadows, the driving-control layout and
// a jump back to a spawn point.

#include "platform/audio/AudioMixer.h"
#include "platform/core/Component.h"
#include "platform/render/Light.h"

namespace motorua {

class OptionsMenu : public Component {
 public:
  Ref<AudioMixer> mixer;  // its exposed "Volume" is set as the control gives it
  Ref<Light> light;       // the light whose shadows are switched

  void reflect(Reflector& r) override {
    r.field("mixer", mixer);
    r.field("light", light);
  }
  void SetVolume(float volume);
  void high();
  void Med();
  void low();
  void SetShadows(bool isOn);
  void SetMode(bool isJoystick);
  void Respawn(int at);

 private:
  void setQuality(int level);
};

}  // namespace motorua
