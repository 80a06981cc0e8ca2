#pragma once
// The bike's fuel tank: it empties while the engine runs, moving or not. Empty, the engine
// stops: the engine-audio object goes off, the refill button shows and the bike is frozen
// (kinematic). Inside a gas station ("Posto" zone) the refuel button adds fuel. The tank is
// the owner's own business: other players' copies of the bike leave it alone.

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ui/Slider.h"

namespace motorua {

class MotoController;

class MotoGaso : public Component {
 public:
  static constexpr float kFreezeSpeed = 0.5f;  // m/s below which a stopped engine freezes the bike

  float combustivelMaximo = 100;       // tank capacity
  float combustivelAtual = 0;          // fuel in the tank (0 ... capacity); full at start
  float consumoPorSegundo = 5;         // fuel burnt per second while the engine runs
  Ref<Slider> sliderCombustivel;       // fuel gauge: fuel / capacity
  bool motorLigado = true;             // the engine runs
  Ref<Rigidbody> rbMoto;               // the bike's body
  Ref<GameObject> objetoAudioMotor;    // the engine-audio object
  Ref<GameObject> botaoAbastecer;      // refuel button, shown inside a station
  Ref<GameObject> botaoReabastecer;    // refill button, shown with an empty tank
  float quantidadeAbastecimento = 20;  // fuel one refuel press adds
  bool podeAbastecer = false;          // the bike is inside a station

  /// Refuel button: adds fuel inside a station, else logs an error.
  void AdicionarCombustivel();
  /// Refill button: fills the tank anywhere and starts the engine.
  void ReabastecerTanque();
  void LigarMotor();
  void DesligarMotor();
  void AtualizarUI();

  /// The bike is still rolling with the engine off: the brake is held until it is slow
  /// enough to freeze.
  bool stopping() const { return stopping_; }

  void reflect(Reflector& r) override;
  void onStart() override;
  void onFrame() override;
  void onTriggerEnter(Collider& other) override;
  void onTriggerExit(Collider& other) override;

 private:
  float capacity() const;
  bool remoteCopy() const;
  void freeze();

  bool stopping_ = false;
};

}  // namespace motorua
