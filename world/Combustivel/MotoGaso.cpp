/*
 * Burns fuel while the engine runs and, once the tank is empty, takes the bike through a braked
 * roll-out to a frozen body. onFrame drives both the burning and the stop, DesligarMotor chooses
 * between braking and freezing at once, and the two fuel methods lead back through LigarMotor,
 * which undoes either. Lifecycle, trigger and fuel methods return early on another player's copy;
 * LigarMotor and DesligarMotor have no such check and rely on their callers.
 */
#include "world/Combustivel/MotoGaso.h"

#include <algorithm>

#include "bike/MotoController.h"
#include "platform/core/World.h"
#include "platform/net/NetworkObject.h"
#include "platform/physics/Collider.h"

namespace motorua {

void MotoGaso::reflect(Reflector& r) {
  r.field("combustivelMaximo", combustivelMaximo);
  r.field("combustivelAtual", combustivelAtual);
  r.field("consumoPorSegundo", consumoPorSegundo);
  r.field("sliderCombustivel", sliderCombustivel);
  r.field("motorLigado", motorLigado);
  r.field("rbMoto", rbMoto);
  r.field("objetoAudioMotor", objetoAudioMotor);
  r.field("botaoAbastecer", botaoAbastecer);
  r.field("botaoReabastecer", botaoReabastecer);
  r.field("quantidadeAbastecimento", quantidadeAbastecimento);
  r.field("podeAbastecer", podeAbastecer);
}

float MotoGaso::capacity() const {
  // A negative maximum counts as zero. This also keeps the upper bound of the clamps below from
  // falling under 0, which std::clamp does not allow.
  return std::max(combustivelMaximo, 0.0f);
}

bool MotoGaso::remoteCopy() const {
  const auto* n = gameObject().getComponentInParent<NetworkObject>();
  // A bike without a network object counts as local, so the tank also works offline.
  return n && n->isRemoteCopy();
}

void MotoGaso::onStart() {
  if (remoteCopy()) return;
  // Replaces whatever amount was set through reflection.
  combustivelAtual = capacity();
  AtualizarUI();
  if (botaoAbastecer) botaoAbastecer->setActive(false);
  if (botaoReabastecer) botaoReabastecer->setActive(false);
}

void MotoGaso::onFrame() {
  if (remoteCopy()) return;
  if (motorLigado && combustivelAtual > 0) {
    float dt = static_cast<float>(world().deltaTime());
    // At 5 per second a frame of 0.02 s burns 0.1, so 100 becomes 99.9 and a full default tank
    // lasts 20 seconds. The clamp ends exactly at 0, which the test below relies on.
    combustivelAtual = std::clamp(combustivelAtual - dt * consumoPorSegundo, 0.0f, capacity());
    AtualizarUI();
    // Runs once per emptied tank, since it clears motorLigado and so closes this block. The same
    // frame then goes on to the stopping code below.
    if (combustivelAtual <= 0) DesligarMotor();
  }
  if (motorLigado) return;
  if (stopping_) {
    // Running dry at speed: the brake comes on (after the driving controls wrote this frame's
    // input) and the bike freezes once it is slow, instead of stopping dead in one step.
    Rigidbody& body = *rbMoto;
    // Strictly below the limit: at exactly 0.5 the brake is still held.
    if (body.velocity().length() < kFreezeSpeed) {
      freeze();
    } else if (auto* m = body.gameObject().getComponent<MotoController>()) {
      // Both as the driving controls write them: the field and the published value.
      m->customAccelerationAxis = -1;
      m->rawCustomAccelerationAxis.set(-1);
    }
  } else if (rbMoto && !rbMoto->isKinematic()) {
    // Stays frozen while the engine is off, whoever made the body dynamic again.
    rbMoto->setKinematic(true);
  }
}

void MotoGaso::freeze() {
  // Ends the braking phase, so later frames take the branch that keeps the body kinematic.
  stopping_ = false;
  if (Rigidbody* body = rbMoto.get()) body->setKinematic(true);
}

void MotoGaso::DesligarMotor() {
  log().info("🛑 Motor DESLIGADO! Sem combustível!");
  motorLigado = false;
  Rigidbody* body = rbMoto.get();
  // Only a dynamic body at or above the limit gets a roll-out: at 3 m/s it brakes first, at 0.4
  // m/s it freezes now. A missing or already kinematic body also goes to freeze, which tolerates a
  // null body.
  if (body && !body->isKinematic() && body->velocity().length() >= kFreezeSpeed)
    stopping_ = true;
  else
    freeze();
  if (objetoAudioMotor) objetoAudioMotor->setActive(false);
  if (botaoReabastecer) botaoReabastecer->setActive(true);
}

void MotoGaso::LigarMotor() {
  log().info("🚀 Motor LIGADO!");
  motorLigado = true;
  // Clearing this and the kinematic flag covers both ways of stopping, so fuel added in mid-roll
  // ends the braking too.
  stopping_ = false;
  if (rbMoto) rbMoto->setKinematic(false);
  if (objetoAudioMotor) objetoAudioMotor->setActive(true);
  if (botaoReabastecer) botaoReabastecer->setActive(false);
}

void MotoGaso::AdicionarCombustivel() {
  if (remoteCopy()) return;
  if (!podeAbastecer) {
    log().error("❌ Moto não está no posto para abastecer!");
    return;
  }
  log().info("⛽ Abastecendo...");
  // The surplus is lost at the brim: 95 + 20 gives 115, held to 100.
  combustivelAtual = std::clamp(combustivelAtual + quantidadeAbastecimento, 0.0f, capacity());
  AtualizarUI();
  // The engine starts only if it was off and there is now fuel, so topping up a running bike does
  // not repeat the start effects.
  if (combustivelAtual > 0 && !motorLigado) LigarMotor();
}

void MotoGaso::ReabastecerTanque() {
  if (remoteCopy()) return;
  log().info("⛽ Reabastecendo tanque completo...");
  combustivelAtual = capacity();
  AtualizarUI();
  LigarMotor();
}

void MotoGaso::AtualizarUI() {
  // A tank of no capacity reads empty rather than 0 / 0.
  float c = capacity();
  if (sliderCombustivel) sliderCombustivel->setValue(c > 0 ? combustivelAtual / c : 0);
}

void MotoGaso::onTriggerEnter(Collider& other) {
  if (remoteCopy() || !other.gameObject().compareTag("Posto")) return;
  log().info("🏁 Moto chegou ao posto!");
  // This flag, not the button's visibility, is what AdicionarCombustivel checks.
  podeAbastecer = true;
  if (botaoAbastecer) botaoAbastecer->setActive(true);
}

void MotoGaso::onTriggerExit(Collider& other) {
  if (remoteCopy() || !other.gameObject().compareTag("Posto")) return;
  log().info("🚫 Moto saiu do posto!");
  podeAbastecer = false;
  if (botaoAbastecer) botaoAbastecer->setActive(false);
}

}  // namespace motorua
