/*
 * Shows the passenger controls when a bike enters and hides them when it leaves, for both the
 * pick-up zone and the drop-off zone, which share one tag test.
 */
#include "world/CaronaUI.h"

#include "platform/physics/Collider.h"
#include "world/CaronaCaronaDesUI.h"

namespace motorua {

namespace {
bool isBike(const Collider& c) {
  return c.gameObject().compareTag("Moto");
}
}  // namespace

void CaronaUI::onTriggerEnter(Collider& other) {
  if (!isBike(other)) return;
  AtivadorCaronaUI->setActive(true);
  DesativarCaronaUI->setActive(true);
}

void CaronaUI::onTriggerExit(Collider& other) {
  if (!isBike(other)) return;
  AtivadorCaronaUI->setActive(false);
  DesativarCaronaUI->setActive(false);
}

// Unlike the pick-up zone, this one switches a single control.
void CaronaCaronaDesUI::onTriggerEnter(Collider& other) {
  if (isBike(other)) DesativadorCaronaUI->setActive(true);
}

void CaronaCaronaDesUI::onTriggerExit(Collider& other) {
  if (isBike(other)) DesativadorCaronaUI->setActive(false);
}

}  // namespace motorua
