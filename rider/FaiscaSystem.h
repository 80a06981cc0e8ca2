#pragma once
// Sparks from one of the bike's hold buttons: holding it heats a temperature, and above a
// threshold a particle effect emits sparks, more the hotter it gets. The owner publishes whether
// the button is held, so every player sees the same sparks.

#include "controls/MobileButtonHandler.h"
#include "platform/net/NetworkBehaviour.h"
#include "platform/render/ParticleSystem.h"

namespace motorua {

class FaiscaSystem : public NetworkBehaviour {
 public:
  NetVar<bool> buttonPressed{this, false};  // replicated: the button is held
  float temperature = 0;                    // heat, 0 ... 70
  Ref<MobileButtonHandler> mb;              // the hold button on the same object
  Ref<ParticleSystem> ps;                   // the sparks

  /// Particles per second at a temperature: none at or below 20, and never fewer than none
  /// (the sparks' curve runs below zero up to 50).
  static float emissionRateAt(float temperature);

  void reflect(Reflector& r) override;
  void onCreate() override;
  void onPhysicsStep() override;
};

}  // namespace motorua
