/*
 * Runs a wheelie cycle in the physics step: a timer makes a draw, the draw arms or disarms
 * GoWheelieBool, and the speed decides when an armed wheelie swaps the normal model for the trick
 * model. The draw comes before the speed check, so a bike that is already fast enough pops in the
 * very step that arms it.
 */
#include "world/VehicleTricks.h"

#include "platform/core/Random.h"
#include "platform/core/World.h"
#include "platform/traffic/TrafficVehicle.h"

namespace motorua {

void VehicleTricks::reflect(Reflector& r) {
  r.field("MotoTricks", MotoTricks);
  r.field("MotoMain", MotoMain);
  r.field("Wheels", Wheels);
}

void VehicleTricks::onStart() {
  if (GameObject* t = MotoTricks.get()) animator_ = t->getComponent<Animator>();
  vehicle_ = gameObject().getComponent<TrafficVehicle>();
  GoWheelieBool = false;
  MotoTricks->setActive(false);
}

void VehicleTricks::trigger(const char* name) {
  // A hidden trick model ignores its triggers, as its animator does not run.
  Animator& a = *animator_;
  if (a.gameObject().activeInHierarchy()) (void)a.setTrigger(name);
}

void VehicleTricks::onPhysicsStep() {
  timeToRandomizeWheelie_ += static_cast<float>(world().fixedDeltaTime());
  if (timeToRandomizeWheelie_ > kDrawSeconds) {
    number_ = Random::of(world()).range(0, 4);
    timeToRandomizeWheelie_ = 0;
    // Of the draws 0 to 3 only 1 arms. The others also disarm a wheelie still waiting for speed.
    if (number_ == 1) {
      GoWheelieBool = true;
    } else {
      GoWheelieBool = false;
      trigger("OutWheelie");
    }
  }
  vehicleSpeed_ = vehicle_->speedKmh();
  if (GoWheelieBool && vehicleSpeed_ > kPopKmh) {
    // The model must be active before "GoWheelie" is sent, since trigger() skips a hidden one.
    MotoTricks->setActive(true);
    MotoMain->setActive(false);
    Wheels->setActive(false);
    // An "OutWheelie" left latched from riding slowly would end this wheelie at once.
    if (MotoTricks->activeInHierarchy()) (void)animator_->resetTrigger("OutWheelie");
    trigger("GoWheelie");
    GoWheelieBool = false;
  }
  if (vehicleSpeed_ < kEndKmh) {
    trigger("OutWheelie");
    startRoutine(restoreModels());
  }
}

Routine VehicleTricks::restoreModels() {
  co_await waitSeconds(kRestoreSeconds);
  MotoTricks->setActive(false);
  MotoMain->setActive(true);
  Wheels->setActive(true);
}

}  // namespace motorua
