/*
 * Turns the walker's entry and exit into the ActiveSubida flag and the get-on key of the bike's
 * MotoStatus, changing the two together.
 */
#include "rider/DescerMotoTrigger.h"

#include "platform/physics/Collider.h"
#include "rider/MotoStatus.h"

namespace motorua {

void DescerMotoTrigger::reflect(Reflector& r) {
  r.field("ActualMoto", ActualMoto);
}

void DescerMotoTrigger::onCreate() {
  // Looked up once, so ActualMoto has to be set before this runs.
  dadosDaMoto = ActualMoto->getComponent<MotoStatus>();
}

void DescerMotoTrigger::onTriggerEnter(Collider& other) {
  if (!other.gameObject().compareTag("Animal")) return;
  dadosDaMoto->ActiveSubida = true;
  dadosDaMoto->ActivateSubirKey();
}

void DescerMotoTrigger::onTriggerExit(Collider& other) {
  if (!other.gameObject().compareTag("Animal")) return;
  dadosDaMoto->ActiveSubida = false;
  dadosDaMoto->DesactivateSubirKey();
}

}  // namespace motorua
