#pragma once
// A trigger zone that offers an activate and a deactivate button for two objects while a bike
// is inside. The zone keeps one flag, not a count: the first tagged collider to leave hides
// the buttons.

#include <string>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Button.h"

namespace motorua {

class AtivarComBotaoTrigger : public Component {
 public:
  Ref<GameObject> objetoParaAtivar;
  Ref<GameObject> objetoParaDesativar;
  Ref<Button> botaoAtivar;
  Ref<Button> botaoDesativar;
  std::string tagMoto = "Moto";

  bool motoDentroDoTrigger() const { return motoDentroDoTrigger_; }

  void reflect(Reflector& r) override;
  void onStart() override;
  void onFrame() override;
  void onTriggerEnter(Collider& other) override;
  void onTriggerExit(Collider& other) override;

 private:
  void ativar();
  void desativar();
  static void show(Ref<Button>& b, bool on);

  bool motoDentroDoTrigger_ = false;
};

}  // namespace motorua
