#pragma once
// An activate and a deactivate button for one object, which comes back where it stood when
// this component started.

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Button.h"

namespace motorua {

class AtivarDesativarComBotao : public Component {
 public:
  Ref<GameObject> objetoParaAtivarDesativar;
  Ref<Button> botaoAtivar;
  Ref<Button> botaoDesativar;

  bool objetoAtivo() const { return objetoAtivo_; }

  void reflect(Reflector& r) override;
  void onStart() override;
  void AtivarObjeto();
  void DesativarObjeto();

 private:
  Vec3 posicaoInicial_;
  bool objetoAtivo_ = false;
};

}  // namespace motorua
