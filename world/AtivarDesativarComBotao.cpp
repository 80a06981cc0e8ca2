/*
 * Switches one object on and off from two buttons and returns it to its recorded position on each
 * activation. Start records that position and connects the handlers. From the first click on, the
 * handlers keep the flag, the object and the buttons in step, leaving only the opposite button
 * pressable.
 */
#include "world/AtivarDesativarComBotao.h"

#include "platform/core/Log.h"

namespace motorua {

void AtivarDesativarComBotao::reflect(Reflector& r) {
  r.field("objetoParaAtivarDesativar", objetoParaAtivarDesativar);
  r.field("botaoAtivar", botaoAtivar);
  r.field("botaoDesativar", botaoDesativar);
}

void AtivarDesativarComBotao::onStart() {
  GameObject* o = objetoParaAtivarDesativar.get();
  // All three references are needed together: with one missing, no position is recorded and
  // neither button is connected.
  if (!o || !botaoAtivar || !botaoDesativar) {
    log().error("Objeto ou botões não atribuídos no Inspector!");
    return;
  }
  posicaoInicial_ = o->transform().position();
  objetoAtivo_ = o->activeSelf();
  botaoAtivar->onClick.addListener(*this, &AtivarDesativarComBotao::AtivarObjeto);
  botaoDesativar->onClick.addListener(*this, &AtivarDesativarComBotao::DesativarObjeto);
}

void AtivarDesativarComBotao::AtivarObjeto() {
  GameObject* o = objetoParaAtivarDesativar.get();
  if (!o) return;
  objetoAtivo_ = true;
  o->setActive(true);
  // Only the position goes back; this method leaves rotation and scale alone.
  o->transform().setPosition(posicaoInicial_);
  botaoAtivar->interactable = false;
  botaoDesativar->interactable = true;
  log().info("Objeto ativado e posicionado na posição inicial");
}

void AtivarDesativarComBotao::DesativarObjeto() {
  GameObject* o = objetoParaAtivarDesativar.get();
  if (!o) return;
  objetoAtivo_ = false;
  o->setActive(false);
  botaoAtivar->interactable = true;
  botaoDesativar->interactable = false;
  log().info("Objeto desativado");
}

}  // namespace motorua
