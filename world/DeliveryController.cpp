/*
 * Publishes the owner's bike as the delivery handle of its World and keeps the bag in step with
 * the replicated flag. The handle lives in a per-World system, created by whichever comes first, a
 * lookup or a start, so Worlds do not share it.
 */
#include "world/DeliveryController.h"

#include "platform/core/World.h"

namespace motorua {

namespace {
struct LocalDelivery : WorldSystem {
  explicit LocalDelivery(World&) {}
  Ref<DeliveryController> instance;
};
}  // namespace

Ref<DeliveryController> DeliveryController::Instance(World& world) {
  return world.systemOrAdd<LocalDelivery>().instance;
}

void DeliveryController::onStart() {
  // The latest owned copy to start replaces any earlier handle; other players' copies never
  // register.
  if (isOwner()) world().systemOrAdd<LocalDelivery>().instance = this;
  isOnDelivery.onValueChanged.add([this](bool last, bool current) {
    world().guarded("DeliveryController.OnDeliveryValueChanged", this,
                    [&] { OnDeliveryValueChanged(last, current); });
  });
  // A copy made while the owner delivers shows the bag at once.
  showBag(isOnDelivery.value());
}

void DeliveryController::OnDeliveryValueChanged(bool, bool current) {
  showBag(current);
}

void DeliveryController::showBag(bool on) {
  // The bag is optional: without one the flag still changes and nothing is shown.
  if (GameObject* b = bag.get()) b->setActive(on);
}

}  // namespace motorua
