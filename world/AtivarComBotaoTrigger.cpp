/*
 * Turns the presence of a tagged collider into two visible buttons, whose clicks switch two
 * independently assigned objects. The trigger callbacks keep one flag, the frame callback shows
 * the buttons while it is set, and leaving hides them at once. Start connects the click handlers,
 * so a click has no effect here before it has run.
 */
#include "world/AtivarComBotaoTrigger.h"

#include "platform/core/Log.h"
#include "platform/physics/Collider.h"

namespace motorua {

void AtivarComBotaoTrigger::reflect(Reflector& r) {
  r.field("objetoParaAtivar", objetoParaAtivar);
  r.field("objetoParaDesativar", objetoParaDesativar);
  r.field("botaoAtivar", botaoAtivar);
  r.field("botaoDesativar", botaoDesativar);
  r.field("tagMoto", tagMoto);
}

void AtivarComBotaoTrigger::show(Ref<Button>& b, bool on) {
  // The state test matters because onFrame calls this every frame: setActive runs only on a real
  // change. An unset button is ignored.
  if (Button* button = b.get(); button && button->gameObject().activeSelf() != on)
    button->gameObject().setActive(on);
}

void AtivarComBotaoTrigger::onStart() {
  // A missing activate button is logged but does not stop the deactivate button from being
  // connected below.
  if (Button* b = botaoAtivar.get()) {
    b->gameObject().setActive(false);
    b->onClick.addListener(*this, &AtivarComBotaoTrigger::ativar);
  } else {
    log().error("Botão de Ativar não atribuído no Inspector!");
  }
  Button* b = botaoDesativar.get();
  if (!b) {
    log().error("Botão de Desativar não atribuído no Inspector!");
    return;
  }
  b->gameObject().setActive(false);
  b->onClick.addListener(*this, &AtivarComBotaoTrigger::desativar);
}

void AtivarComBotaoTrigger::onFrame() {
  if (!motoDentroDoTrigger_) return;
  // Repeated each frame, so a button hidden elsewhere while the bike is inside comes back.
  show(botaoAtivar, true);
  show(botaoDesativar, true);
}

void AtivarComBotaoTrigger::onTriggerEnter(Collider& other) {
  if (other.gameObject().compareTag(tagMoto)) motoDentroDoTrigger_ = true;
}

void AtivarComBotaoTrigger::onTriggerExit(Collider& other) {
  if (!other.gameObject().compareTag(tagMoto)) return;
  motoDentroDoTrigger_ = false;
  show(botaoAtivar, false);
  show(botaoDesativar, false);
}

void AtivarComBotaoTrigger::ativar() {
  // Looked up at click time, so the target may be assigned after start.
  GameObject* o = objetoParaAtivar.get();
  if (!o) {
    log().error("Objeto para ativar não atribuído no Inspector!");
    return;
  }
  o->setActive(true);
  log().info("Objeto " + o->name() + " ativado");
}

void AtivarComBotaoTrigger::desativar() {
  GameObject* o = objetoParaDesativar.get();
  if (!o) {
    log().error("Objeto para desativar não atribuído no Inspector!");
    return;
  }
  o->setActive(false);
  log().info("Objeto " + o->name() + " desativado");
}

}  // namespace motorua
