/*
 * Fills empty handles to the player's bike and the four police vehicles during frames, so that
 * ResetPosition can move the bike and replace the vehicles.
 */
#include "rider/Reespawner.h"

#include <string>

#include "bike/MotoController.h"
#include "platform/core/World.h"

namespace motorua {

void Reespawner::reflect(Reflector& r) {
  r.field("Police1", Police1);
  r.field("Police2", Police2);
  r.field("Police3", Police3);
  r.field("Police4", Police4);
  r.field("Police1Position", Police1Position);
  r.field("Police2Position", Police2Position);
  r.field("Police3Position", Police3Position);
  r.field("Police4Position", Police4Position);
  r.field("delayToGetPlayer", delayToGetPlayer);
}

void Reespawner::onFrame() {
  delayToGetPlayer += float(world().deltaTime());
  // The counter is not set back, so after 5 s the search repeats each frame until a bike is found.
  if (delayToGetPlayer > 5 && !player) {
    // The bike this device rides; the first one tagged "Moto" may be another player's.
    if (Ref<MotoController> own = MotoController::Owner(world()))
      player = &own->transform();
    else if (GameObject* bike = world().findWithTag("Moto"))
      player = &bike->transform();
  }
  int n = 1;
  for (Ref<GameObject>* p : police()) {
    if (!*p) *p = world().findWithTag("Policias/Policia" + std::to_string(n));
    ++n;
  }
}

void Reespawner::ResetPosition() {
  // Without a bike nothing is reset, the police vehicles included.
  if (!player) return;
  player->setPosition(kResetPoint);
  world().setTimeScale(1);
  for (Ref<GameObject>* p : police())
    if (*p) world().destroy(**p);
  // Both arrays keep the same order: template i is made at point i, and one that fails is logged
  // while the others are still made.
  const TemplateRef* templates[] = {&Police1, &Police2, &Police3, &Police4};
  Ref<Transform>* points[] = {&Police1Position, &Police2Position, &Police3Position,
                              &Police4Position};
  for (int i = 0; i < 4; ++i) {
    Transform& at = **points[i];
    if (auto made = world().instantiate(*templates[i], at.position(), at.rotation()); !made)
      log().error("Reespawner: " + made.error());
  }
}

}  // namespace motorua
