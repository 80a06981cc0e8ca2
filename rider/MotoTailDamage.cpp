/*
 * Times how long the ray below the tail keeps hitting ground and raises the damage level by one
 * each time the limit is reached, up to the last model.
 */
#include "rider/MotoTailDamage.h"

#include <string>

#include "platform/core/World.h"
#include "platform/physics/Physics.h"

namespace motorua {

void MotoTailDamage::reflect(Reflector& r) {
  r.field("rabetas", rabetas);
  r.field("tempoParaDano", tempoParaDano);
  r.field("tempoDeRaspagem", tempoDeRaspagem);
  r.field("danoAtual", danoAtual);
}

bool MotoTailDamage::EstaRaspando() {
  auto hit = PhysicsWorld::of(world()).raycast(transform().position(), Vec3{0, -1, 0}, 0.3f);
  return hit && hit->collider && hit->collider->gameObject().compareTag("Ground");
}

void MotoTailDamage::AplicarDano() {
  danoAtual += 1;
  // Level n shows rabetas[n] and hides the rest; onFrame checks the range before it calls this.
  for (size_t i = 0; i < rabetas.size(); ++i) rabetas[i]->setActive(int(i) == danoAtual);
  log().info("Dano na rabeta: Nível " + std::to_string(danoAtual));
}

void MotoTailDamage::onFrame() {
  if (!EstaRaspando()) {
    tempoDeRaspagem = 0;
    return;
  }
  tempoDeRaspagem += float(world().deltaTime());
  // The size is cast before the subtraction, so an empty list gives -1 and takes no damage.
  if (tempoDeRaspagem >= tempoParaDano && danoAtual < int(rabetas.size()) - 1) {
    AplicarDano();
    tempoDeRaspagem = 0;
  }
}

}  // namespace motorua
