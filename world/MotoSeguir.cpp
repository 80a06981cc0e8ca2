/*
 * Moves a bike toward the target held in alvo_, one step per frame. A frame without a target is
 * spent searching for one. Within the stop distance only the sound and, at zero speed, the height
 * are handled; farther out the bike moves, turns, settles on the ground and spins its wheels, in
 * that order. The step follows the straight line to the target, so the height set after it
 * replaces the step's vertical part whenever the ground ray hits.
 */
#include "world/MotoSeguir.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/math/Scalar.h"
#include "platform/physics/PhysicsWorld.h"

namespace motorua {

namespace {
constexpr float kRayLift = 1;    // the ground ray starts this far above the pivot
constexpr float kRayLength = 5;  // and reaches this far down
}  // namespace

void MotoSeguir::reflect(Reflector& r) {
  r.field("tagAlvo", tagAlvo);
  r.field("velocidade", velocidade);
  r.field("distanciaMinima", distanciaMinima);
  r.field("rodaFrontal", rodaFrontal);
  r.field("rodaTraseira", rodaTraseira);
  r.field("velocidadeGiro", velocidadeGiro);
  r.field("alturaOffset", alturaOffset);
  r.field("velocidadeRotacao", velocidadeRotacao);
  r.field("audioSource", audioSource);
}

float MotoSeguir::speedFactor(float d, float stopDistance) {
  if (!(stopDistance > 0)) return d > 0 ? 1.0f : 0.0f;  // no slowing band to divide by
  // With a stop distance of 2, d = 3 gives (3 - 2) / 2 = 0.5, and at 5 m/s a 0.02 s frame then
  // moves the bike 0.05 m.
  return clamp01((d - stopDistance) / stopDistance);
}

void MotoSeguir::onStart() {
  EncontrarMotoAlvo();
  if (!audioSource) log().error("MotoSeguir: AudioSource não atribuído no Inspector!");
}

void MotoSeguir::onFrame() {
  Transform* target = alvo_.get();
  if (!target) {
    EncontrarMotoAlvo();
    return;
  }
  Vec3 pos = transform().position();
  Vec3 toTarget = target->position() - pos;
  float d = toTarget.length();
  if (d <= distanciaMinima) {
    tocar();
    if (velocidade == 0) AjustarAlturaQuandoParada();
    return;
  }
  float factor = speedFactor(d, distanciaMinima);
  Vec3 dir = toTarget.normalized();
  transform().setPosition(pos +
                          dir * (factor * velocidade * static_cast<float>(world().deltaTime())));
  VirarMoto(dir);
  AjustarAltura();
  GirarRodas();
  tocar();
}

void MotoSeguir::EncontrarMotoAlvo() {
  for (GameObject* g : world().findAllWithTag(tagAlvo)) {
    // This bike may carry the very tag it searches for and must not follow itself.
    if (g == &gameObject()) continue;
    alvo_ = &g->transform();
    return;
  }
  log().warning("Nenhuma outra moto encontrada com a tag " + tagAlvo);
}

// Reads alvo_ without a test, so it may run only after onFrame has found the target present.
void MotoSeguir::VirarMoto(Vec3 dir) {
  if (dir == Vec3{}) return;
  // Capped at 1 so that a long frame ends on the target heading instead of turning past it.
  float t = std::min(1.0f, velocidadeRotacao * static_cast<float>(world().deltaTime()));
  Quat turned = slerp(transform().rotation(), Quat::lookRotation(dir, Vec3::up()), t);
  float yaw = turned.eulerAngles().y;
  float roll = alvo_->eulerAngles().z;
  transform().setRotation(Quat::euler(0, yaw, roll));
}

// The ray starts 1 m up, so it also finds ground slightly above the pivot, and it ends 4 m below
// it. A miss keeps the present height.
void MotoSeguir::AjustarAltura() {
  Vec3 p = transform().position();
  auto hit =
      PhysicsWorld::of(world()).raycast(p + Vec3{0, kRayLift, 0}, Vec3{0, -1, 0}, kRayLength);
  if (hit) transform().setPosition({p.x, hit->point.y + alturaOffset, p.z});
}

void MotoSeguir::AjustarAlturaQuandoParada() {
  Vec3 p = transform().position();
  auto hit =
      PhysicsWorld::of(world()).raycast(p + Vec3{0, kRayLift, 0}, Vec3{0, -1, 0}, kRayLength);
  // Only ever raises the bike: ground at 1 with an offset of 0.5 lifts a pivot from 1.2 to 1.5 but
  // leaves one at 2 alone.
  if (hit) transform().setPosition({p.x, std::max(p.y, hit->point.y + alturaOffset), p.z});
}

void MotoSeguir::GirarRodas() {
  // Not scaled by the slowing factor, so the wheels keep their full rate while the bike eases
  // toward its stop.
  float a = velocidadeGiro * static_cast<float>(world().deltaTime());
  for (Ref<Transform>* w : {&rodaFrontal, &rodaTraseira})
    if (Transform* t = w->get()) t->setLocalRotation(t->localRotation() * Quat::euler(a, 0, 0));
}

void MotoSeguir::tocar() {
  if (AudioSource* s = audioSource.get(); s && !s->isPlaying()) s->play();
}

}  // namespace motorua
