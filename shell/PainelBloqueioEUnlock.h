#pragma once
// A lock panel that counts the helmets its bike needs and unlocks the bike once every one of
// them has been collected in the city.

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Graphic.h"
#include "shell/SelectMoto.h"

namespace motorua {

class PainelBloqueioEUnlock : public Component {
 public:
  std::vector<std::string> chavesNecessarias;  // helmet keys: 1 once collected
  Ref<Text> textoContagem;                     // optional count label
  Ref<SelectMoto> seletorMoto;                 // found by type at start when unset
  int indiceMoto = 0;                          // the bike this panel unlocks
  bool desbloqueado = false;                   // this panel has unlocked its bike

  void reflect(Reflector& r) override;
  void onStart() override;
  void onFrame() override { AtualizarEstado(); }
  void AtualizarEstado();
};

}  // namespace motorua
