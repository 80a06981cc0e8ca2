/*
 * Ties a shared collect button to this helmet while the local bike is in its zone, and records the
 * pickup in the preferences. Entering subscribes Coletar to the button; leaving, collecting and
 * being destroyed each unsubscribe it.
 */
#include "rider/ColetavelMotoComBotao.h"

#include "bike/MotoController.h"
#include "platform/core/World.h"
#include "platform/physics/Collider.h"
#include "platform/ui/Button.h"

namespace motorua {

void ColetavelMotoComBotao::reflect(Reflector& r) {
  r.field("chaveID", chaveID);
  r.field("botaoColetarUI", botaoColetarUI);
  r.field("podeColetar", podeColetar);
}

void ColetavelMotoComBotao::onCreate() {
  // A key never stored reads as 0, so the helmet stays until Coletar has written 1. Helmets given
  // the same chaveID count as collected together the next time they are created.
  if (world().prefs().getInt(chaveID, 0) == 1) {
    world().destroy(gameObject());
    return;
  }
  if (botaoColetarUI) botaoColetarUI->setActive(false);
}

// Only the bike this device rides: another player's copy touching the helmet collects nothing
// here.
bool ColetavelMotoComBotao::isLocalBike(const Collider& c) const {
  if (!c.gameObject().compareTag("Moto")) return false;
  const MotoController* bike = c.gameObject().getComponentInParent<MotoController>();
  return bike && bike->isOwner();
}

void ColetavelMotoComBotao::onTriggerEnter(Collider& other) {
  if (!isLocalBike(other)) return;
  podeColetar = true;
  if (!botaoColetarUI) return;
  botaoColetarUI->setActive(true);
  Ref<Button>(botaoColetarUI->getComponent<Button>())
      ->onClick.addListener(*this, &ColetavelMotoComBotao::Coletar);
}

void ColetavelMotoComBotao::onTriggerExit(Collider& other) {
  if (!isLocalBike(other)) return;
  podeColetar = false;
  if (!botaoColetarUI) return;
  stopListening();
  botaoColetarUI->setActive(false);
}

void ColetavelMotoComBotao::stopListening() {
  if (!botaoColetarUI) return;
  if (Button* b = botaoColetarUI->getComponent<Button>())
    b->onClick.removeListener(*this, &ColetavelMotoComBotao::Coletar);
}

void ColetavelMotoComBotao::Coletar() {
  if (!podeColetar) return;
  // A shared button keeps working for the other helmets once this one is gone.
  stopListening();
  world().prefs().setInt(chaveID, 1);
  // A failed flush is logged and the pickup goes on, so the helmet disappears either way.
  if (auto r = world().prefs().flush(); !r) log().error("preferences: " + r.error());
  world().destroy(gameObject());
  if (botaoColetarUI) botaoColetarUI->setActive(false);
}

void ColetavelMotoComBotao::onDestroy() {
  // Covers a helmet destroyed while the bike is still in its zone, before an exit could
  // unsubscribe it.
  stopListening();
}

}  // namespace motorua
