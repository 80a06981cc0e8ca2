/*
 * Runs the cycle of pick-up and delivery around two marker labels and the local bike's
 * isOnDelivery flag. onFrame sets up the first job once the bike exists, then updates the button
 * that the flag selects, using the distance each label measures for itself. The two Randomize
 * methods swap the markers and set the flag for the next stage. AddMoney only pays and does not
 * start a new job, so a completed delivery takes both AddMoney and RandomizeGetPackagePoint.
 */
#include "world/DeliverySystem.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "platform/core/Random.h"
#include "platform/core/World.h"
#include "world/DeliveryController.h"

namespace motorua {

void DeliverySystem::reflect(Reflector& r) {
  r.field("getPackagePrefab", getPackagePrefab);
  r.field("deliverPackagePrefab", deliverPackagePrefab);
  r.field("getPackageBtn", getPackageBtn);
  r.field("deliverPackageBtn", deliverPackageBtn);
  r.field("moneyText", moneyText);
  r.field("getPoints", getPoints);
  r.field("deliverPoints", deliverPoints);
  r.field("min", min);
  r.field("max", max);
  r.field("firstTime", firstTime);
  r.field("moneyAmount", moneyAmount);
}

std::string DeliverySystem::formatMoney(double amount) {
  // The default rounding mode takes halves to the even neighbour.
  double cents = std::nearbyint(amount * 100);
  // NaN and infinity have no integer value, so they show as "R$ 0".
  if (!std::isfinite(cents)) cents = 0;
  // The sign is taken off before the split: -0.5 is -50 cents, and -50 / 100 is 0, which would
  // lose the minus.
  bool negative = cents < 0;
  auto c = static_cast<long long>(std::fabs(cents));
  std::string text = "R$ " + std::string(negative ? "-" : "") + std::to_string(c / 100);
  // 45.5 gives 4550 cents, so 45 and 50, shown as "R$ 45,5". 45.05 leaves 5, shown as "R$ 45,05",
  // and 45 leaves 0 and gets no comma.
  long long fraction = c % 100;
  if (fraction == 0) return text;
  text += ',';
  text += static_cast<char>('0' + fraction / 10);
  if (fraction % 10 != 0) text += static_cast<char>('0' + fraction % 10);
  return text;
}

void DeliverySystem::onStart() {
  // No button may be pressed before the first job exists.
  showButton(getPackageBtn, false);
  showButton(deliverPackageBtn, false);
  // A damaged store must not spread NaN into every later sum.
  float stored = world().prefs().getFloat("Money", 0);
  moneyAmount = std::isfinite(stored) ? stored : 0;
  showMoney();
}

void DeliverySystem::onFrame() {
  Ref<DeliveryController> bike = DeliveryController::Instance(world());
  if (!bike) return;
  // Waits for the local bike, as the job needs its flag. The crash state is also fetched only
  // here, from the bike present at that moment.
  if (!firstTime) {
    showButton(getPackageBtn, false);
    showButton(deliverPackageBtn, false);
    RandomizeGetPackagePoint();
    mt = bike->gameObject().getComponent<CrashState>();
    firstTime = true;
  }
  const bool crashed = thrownOff();
  if (bike->isOnDelivery.value()) {
    const DeliveryDistance* d = deliver.get();
    // No label, a distance of exactly 4 m or a thrown-off rider each hide the button.
    showButton(deliverPackageBtn, d && d->distance < kButtonDistance && !crashed);
  } else {
    const DeliveryDistance* d = getPackage.get();
    showButton(getPackageBtn, d && d->distance < kButtonDistance && !crashed);
  }
}

void DeliverySystem::RandomizeGetPackagePoint() {
  Ref<DeliveryController> bike = DeliveryController::Instance(world());
  if (!bike) return;
  showButton(deliverPackageBtn, false);
  // The delivery label sits on its marker's root, so destroying its object removes the whole
  // marker.
  if (DeliveryDistance* d = deliver.get()) world().destroy(d->gameObject());
  deliver.reset();
  getPackage.reset();
  if (GameObject* point = choose(getPoints, "coleta", warnedGet_)) {
    auto made = world().instantiate(getPackagePrefab);
    if (!made) {
      log().error("DeliverySystem: " + made.error());
    } else {
      GameObject& marker = *made.value();
      Vec3 at = point->transform().position();
      marker.transform().setPosition(at);
      // Indices start at 0, so this is the second child. It is placed on the point itself,
      // whatever offset it has in the prefab.
      GameObject& label = marker.child(1);
      label.transform().setPosition(at);
      getPackage = label.getComponent<DeliveryDistance>();
    }
  }
  // Cleared even when no marker could be made: the bag hides and onFrame turns to the pick-up
  // button, which stays hidden without a label.
  bike->isOnDelivery.set(false);
  // A new label's own distance starts at 0, which is under the 4 m limit and would show the button
  // at once. 100 keeps it hidden until the label has measured.
  if (DeliveryDistance* d = getPackage.get()) d->distance = kFreshMarker;
}

void DeliverySystem::RandomizeDeliverPackagePoint() {
  Ref<DeliveryController> bike = DeliveryController::Instance(world());
  if (!bike) return;
  // Without a delivery point the package stays where it is.
  GameObject* point = choose(deliverPoints, "entrega", warnedDeliver_);
  if (!point) return;
  showButton(getPackageBtn, false);
  if (DeliveryDistance* d = getPackage.get()) {
    // The pick-up label is a child of its marker, so the parent has to go; a label without a
    // parent is destroyed itself.
    GameObject* root = d->gameObject().parent();
    world().destroy(root ? *root : d->gameObject());
  }
  getPackage.reset();
  auto made = world().instantiate(deliverPackagePrefab);
  if (!made) {
    log().error("DeliverySystem: " + made.error());
    return;
  }
  made.value()->transform().setPosition(point->transform().position());
  deliver = made.value()->getComponent<DeliveryDistance>();
  // Set only once the delivery marker exists, since from here on onFrame looks at the delivery
  // label.
  bike->isOnDelivery.set(true);
  if (DeliveryDistance* d = deliver.get()) d->distance = kFreshMarker;
}

void DeliverySystem::AddMoney() {
  // A payment needs the local bike: nothing is earned before it exists.
  if (!DeliveryController::Instance(world())) return;
  // With the default bounds a balance of 100 and a draw of 25.5 give 125.5. The new sum is stored
  // before it is shown.
  moneyAmount += Random::of(world()).range(min, max);
  world().prefs().setFloat("Money", moneyAmount);
  showMoney();
}

GameObject* DeliverySystem::choose(const std::vector<Ref<GameObject>>& points, const char* what,
                                   bool& warned) {
  std::vector<GameObject*> set;
  // Unset and destroyed entries drop out before the count, so the last point means the last usable
  // one.
  for (auto& p : points)
    if (GameObject* g = p.get(); g && !g->isDestroyed()) set.push_back(g);
  if (set.empty()) {
    // Each list has its own flag, never cleared here, so an empty list is reported once and not on
    // every attempt.
    if (!warned) log().error(std::string("DeliverySystem: nenhum ponto de ") + what + " na lista");
    warned = true;
    return nullptr;
  }
  // The last point is never taken; with one point, that one.
  int count = static_cast<int>(set.size());
  // The integer range leaves out its upper bound: four points give indices 0 to 2, and one point
  // gives range(0, 0), index 0.
  return set[static_cast<size_t>(Random::of(world()).range(0, count - 1))];
}

void DeliverySystem::showButton(Ref<GameObject>& button, bool on) {
  // The reference is used without a test, so both buttons must be assigned. The comparison below
  // spares a setActive call on frames without a change.
  GameObject& b = *button;
  if (b.activeSelf() != on) b.setActive(on);
}

void DeliverySystem::showMoney() {
  moneyText->text = formatMoney(moneyAmount);
}

bool DeliverySystem::thrownOff() const {
  // A bike without a crash state is never thrown off.
  const CrashState* s = mt.get();
  return s && s->dislodged.value();
}

}  // namespace motorua
