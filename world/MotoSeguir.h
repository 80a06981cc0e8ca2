#pragma once
// A scene bike that follows another: it drives straight toward the first other object carrying
// `tagAlvo` until within `distanciaMinima`, turns to face it (copying its lean, never
// pitching), sits on the ground found by a downward ray, spins its wheels and plays its engine
// sound. It is moved through its transform, not by physics, on this device only.

#include <string>

#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"
#include "platform/core/Transform.h"

namespace motorua {

class MotoSeguir : public Component {
 public:
  std::string tagAlvo = "Moto";
  float velocidade = 5;          // top speed, m/s
  float distanciaMinima = 2;     // stop distance, m
  Ref<Transform> rodaFrontal;    // optional wheels to spin
  Ref<Transform> rodaTraseira;   //
  float velocidadeGiro = 500;    // wheel spin, degrees per second
  float alturaOffset = 0.5f;     // height kept above the ground hit, m
  float velocidadeRotacao = 5;   // share of the remaining turn closed per second
  Ref<AudioSource> audioSource;  // optional engine sound

  /// The object followed, or nullptr while searching.
  Transform* alvo() const { return alvo_.get(); }
  /// Share of the top speed at distance `d` (0 at the stop distance, 1 from twice it on).
  static float speedFactor(float d, float stopDistance);

  void reflect(Reflector& r) override;
  void onStart() override;
  void onFrame() override;

 private:
  void EncontrarMotoAlvo();
  void VirarMoto(Vec3 dir);
  void AjustarAltura();
  void AjustarAlturaQuandoParada();
  void GirarRodas();
  void tocar();

  Ref<Transform> alvo_;
};

}  // namespace motorua
