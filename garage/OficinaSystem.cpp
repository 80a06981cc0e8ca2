/*
 * Decides when the local bike may enter the garage and handles the enter, back and leave actions.
 * Entering and leaving only set the bike's replicated isOnShop flag and toggle the listed objects;
 * OficinaController reacts to the flag by swapping canvases, moving the bike and switching the
 * camera. Going back from parts to slots leaves the flag alone.
 */
#include "garage/OficinaSystem.h"

#include "bike/MotoController.h"
#include "garage/ModPiece.h"
#include "garage/OficinaController.h"
#include "garage/OficinaDropdownController.h"
#include "garage/OficinaMenu.h"
#include "platform/core/SceneInstance.h"
#include "rider/MotoStatus.h"

namespace motorua {

Ref<OficinaSystem> OficinaSystem::Instance(World& world) {
  return SceneInstance<OficinaSystem>::of(world);
}

void OficinaSystem::reflect(Reflector& r) {
  r.field("enterOficinaBtn", enterOficinaBtn);
  r.field("oficinaPlace", oficinaPlace);
  r.field("ControllerCanvas", ControllerCanvas);
  r.field("oficinaCanvas", oficinaCanvas);
  r.field("objsToDeactivate", objsToDeactivate);
}

void OficinaSystem::onCreate() {
  SceneInstance<OficinaSystem>::claim(world(), *this);
  // Starts hidden; the bike's controller shows it when the flag turns true.
  oficinaCanvas->setActive(false);
}

bool OficinaSystem::mayEnter() {
  Ref<OficinaController> bike = OficinaController::Owner(world());
  if (!bike) return false;
  // The status component is looked up once the local MotoController exists and then kept, so later
  // frames skip the search.
  if (!mt)
    if (Ref<MotoController> moto = MotoController::Owner(world()))
      mt = moto->gameObject().getComponent<MotoStatus>();
  if (!mt) return false;
  const float d = distance(oficinaPlace->transform().position(), bike->transform().position());
  // Being exactly at kEnterDistance does not count as near enough.
  return d < kEnterDistance && !bike->isOnShop && !mt->dislodged;
}

void OficinaSystem::onFrame() {
  if (!OficinaController::Owner(world())) return;
  enterOficinaBtn->setActive(mayEnter());
}

void OficinaSystem::EnterOficina(bool value) {
  if (value) {
    // The button may still show in the frame after a crash: enter only when it should.
    if (!mayEnter()) return;
    log().info("Entrando na oficina");
    OficinaController::Owner(world())->isOnShop.set(true);
    for (auto& o : objsToDeactivate)
      if (o) o->setActive(false);
    return;
  }
  // False means "back", not "leave": on the slot list it does nothing but log.
  OficinaMenu* menu = world().findObjectOfType<OficinaMenu>();
  if (!menu->onPieces) {
    log().info("Saindo da oficina antes");
    return;
  }
  log().info("Voltando pra oficina");
  if (Ref<OficinaDropdownController> dd = OficinaDropdownController::Instance(world()))
    if (dd->piece) dd->piece->ColorsUpdate();
  menu->GetCategorias();
  OficinaController::ResetCamera(world());
}

void OficinaSystem::SairOficina(bool value) {
  log().info("Saindo da oficina depois");
  // The value becomes the flag itself, so leaving means passing false, which also turns the listed
  // objects back on.
  OficinaController::Owner(world())->isOnShop.set(value);
  for (auto& o : objsToDeactivate)
    if (o) o->setActive(!value);
}

}  // namespace motorua
