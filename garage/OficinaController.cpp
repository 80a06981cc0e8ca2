#include "garage/OficinaController.h"

#include "controls/TrocarCamera.h"
#include "garage/Category.h"
#include "garage/OficinaSystem.h"
#include "garage/PieceHolder.h"
#include "platform/core/World.h"
#include "platform/math/Quat.h"
#include "rider/MotoStatus.h"

namespace motorua {

namespace {
struct LocalGarage : WorldSystem {
  explicit LocalGarage(World&) {}
  OficinaController::Shared shared;
};
}  // namespace

OficinaController::Shared& OficinaController::shared(World& world) {
  return world.systemOrAdd<LocalGarage>().shared;
}

void OficinaController::ResetCamera(World& world) {
  Shared& s = shared(world);
  s.Zelvo->orbits.at(FreeLookCamera::kMiddle) = {s.realHeight, s.realRadius};
  s.pivoCamera->setLocalPosition(s.realPivoPosition);
}

void OficinaController::reflect(Reflector& r) {
  r.field("ControllersCanvas", ControllersCanvas);
  r.field("isOnShop", isOnShop);
}

void OficinaController::onStart() {
  categories.clear();
  for (Category* c : gameObject().getComponentsInChildren<Category>()) categories.emplace_back(c);
  Shared& s = shared(world());
  if (isOwner()) s.Owner = this;
  childs.clear();
  for (int i = 0; i < gameObject().childCount(); ++i) childs.emplace_back(&gameObject().child(i));
  subscription_ = isOnShop.onValueChanged.add([this](bool a, bool b) { OnChanged(a, b); });
  rb = gameObject().getComponent<Rigidbody>();
  if (!isOwner()) {
    OnChanged(false, isOnShop);
    return;
  }
  // A new local bike starts outside, whatever the last session left behind.
  s.isOnOficina = false;
  GameObject* pivo = gameObject().findChild("pivo camera");
  GameObject* zelvo = gameObject().findChild("Zelvo1");
  s.pivoCamera = pivo ? &pivo->transform() : nullptr;
  s.Zelvo = zelvo ? zelvo->getComponent<FreeLookCamera>() : nullptr;
  s.realPivoPosition = s.pivoCamera->localPosition();
  const Orbit& middle = s.Zelvo->orbits.at(FreeLookCamera::kMiddle);
  s.realRadius = middle.radius;
  s.realHeight = middle.height;
}

void OficinaController::onDestroy() {
  isOnShop.onValueChanged.remove(subscription_);
  // Leaving the room from inside the garage must not leave the next session's bikes hidden.
  if (isOwner()) {
    Shared& s = shared(world());
    if (s.Owner == this || !s.Owner) s.isOnOficina = false;
  }
}

void OficinaController::OnChanged(bool, bool curr) {
  if (isOwner()) {
    ownerChanged(curr);
    return;
  }
  if (shared(world()).isOnOficina) return;  // the local player sees no bikes: already hidden
  showChilds(!curr);
}

void OficinaController::showChilds(bool on) {
  // Only what the garage hid comes back: children that were inactive (the passenger, the
  // kickstand, the fallen bike's colliders) stay as their own code left them.
  hiddenByGarage_.resize(childs.size(), false);
  for (size_t i = 0; i < childs.size(); ++i) {
    GameObject* c = childs[i].get();
    if (!c) continue;
    if (!on && c->activeSelf()) {
      c->setActive(false);
      hiddenByGarage_[i] = true;
    } else if (on && hiddenByGarage_[i]) {
      c->setActive(true);
      hiddenByGarage_[i] = false;
    }
  }
}

void OficinaController::ownerChanged(bool inside) {
  World& w = world();
  Shared& s = shared(w);
  Ref<OficinaSystem> place = OficinaSystem::Instance(w);
  place->oficinaCanvas->setActive(inside);
  if (place->ControllerCanvas) place->ControllerCanvas->setActive(!inside);
  for (auto& c : ControllersCanvas)
    if (c) c->setActive(!inside);
  auto* status = gameObject().getComponent<MotoStatus>();
  status->safeTime = 5;
  status->setEnabled(!inside);
  transform().setPosition(place->oficinaPlace->transform().position());
  // The garage camera is this bike's orbit camera, live only while inside.
  if (s.Zelvo) s.Zelvo->setEnabled(inside);
  if (!inside) {
    ResetCamera(w);
    // What was painted last reaches the others however the garage is left.
    if (ModPiece* p = PieceHolder::lastPiece(w).get()) p->ColorsUpdate();
    return;
  }
  if (auto* cam = gameObject().getComponentInChildren<TrocarCamera>())
    if (!cam->isCamera1Active) cam->SwitchCamera();
}

void OficinaController::onFrame() {
  Shared& s = shared(world());
  if (isOwner()) {
    Ref<OficinaSystem> place = OficinaSystem::Instance(world());
    if (isOnShop && rb && place) {
      const Transform& spot = place->oficinaPlace->transform();
      const Vec3 v = rb->velocity();
      rb->setVelocity({0, v.y, 0});
      const Vec3 w = rb->angularVelocity();
      rb->setAngularVelocity({w.x, 0, w.z});
      const Vec3 p = transform().position();
      const Vec3 at = spot.position();
      const Vec3 own = transform().eulerAngles();
      transform().setPositionAndRotation({at.x, p.y, at.z},
                                         Quat::euler(own.x, spot.eulerAngles().y, own.z));
    }
    s.isOnOficina = isOnShop;
  } else if (s.isOnOficina != last) {
    if (s.isOnOficina)
      showChilds(false);
    else if (!isOnShop)
      showChilds(true);
  }
  last = s.isOnOficina;
}

}  // namespace motorua
