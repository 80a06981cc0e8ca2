#pragma once
// A city police vehicle's looping siren: louder as the player comes closer, silent (paused)
// beyond the maximum distance, resumed where it paused on coming back.

#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

namespace motorua {

class SireneProximidade : public Component {
 public:
  Ref<GameObject> viatura;     // the police vehicle
  Ref<GameObject> jogador;     // the player (the main camera in the city)
  Ref<AudioSource> sirene;     // the looping siren
  float distanciaMaxima = 20;  // metres beyond which the siren is silent

  /// 1 at the vehicle, falling to 0 at `maxDistance` and beyond; 0 for a limit of 0 or less.
  static float volumeAt(float distance, float maxDistance);

  void reflect(Reflector& r) override;
  void onStart() override;
  void onFrame() override;
};

}  // namespace motorua
