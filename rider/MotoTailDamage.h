#pragma once
// The bike's tail: while it scrapes the ground, its model is swapped step by step for more
// damaged ones. Each device works it out for every bike it shows; nothing is kept.

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

namespace motorua {

class MotoTailDamage : public Component {
 public:
  std::vector<Ref<GameObject>> rabetas;  // the tail models by damage level
  float tempoParaDano = 1;               // seconds of scraping per damage level
  float tempoDeRaspagem = 0;             // seconds scraped since the last level
  int danoAtual = 0;                     // the damage level now

  /// The tail touches something tagged "Ground" within 0.3 m below it.
  bool EstaRaspando();
  /// One damage level more.
  void AplicarDano();

  void reflect(Reflector& r) override;
  void onFrame() override;
};

}  // namespace motorua
