#pragma once
// An exhaust that glows when heated: while heating, its first material's colour blends from the
// cold colour toward the hot one over the heating time of the current phase; when not, it cools
// back by the cooling time. A key toggles heating; an on-screen button holds it.
// The exhaust's first material must not be a garage colour slot: the glow replaces it.

#include <memory>
#include <string>
#include <vector>

#include "controls/KeyBinding.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"

namespace motorua {

class EsquentarEscape : public Component {
 public:
  Ref<GameObject> escapamento;   // the exhaust whose renderer glows
  std::string materialNormal;    // material name: its main colour is the cold colour
  std::string materialAquecido;  // material name: its main colour is the hot colour
  KeyBinding teclaAquecer{"space", Key::Space};
  bool aquecendo = false;
  float duracaoAquecimento = 30;                     // s from cold to full heat
  float duracaoResfriamento = 30;                    // s from full heat to cold
  float nivelCalorAtual = 0;                         // heat level 0 ... 1
  float tempoPressionado = 0;                        // s heated in the current heating phase
  std::vector<std::shared_ptr<Material>> materiais;  // the exhaust renderer's, taken at start

  void IniciarAquecimento() { aquecendo = true; }
  void PararAquecimento() {
    aquecendo = false;
    tempoPressionado = 0;
  }

  void reflect(Reflector& r) override;
  void onStart() override;
  void onFrame() override;
  void onPhysicsStep() override;

 private:
  void applyLevel();
  Ref<MeshRenderer> renderer_;
  std::shared_ptr<Material> normal_, hot_;
  std::shared_ptr<Material> glow_;  // the copy of the cold material, made at the first apply
};

}  // namespace motorua
