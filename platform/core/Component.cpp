/*
 * Forwards a component's requests to the World through its owner, passing the component along
 * where work is started or cancelled on its behalf. The owner is null until it is assigned, so
 * none of this may be called from a constructor.
 */
#include "platform/core/Component.h"

#include "platform/core/GameObject.h"
#include "platform/core/World.h"

namespace motorua {

Transform& Component::transform() const {
  return owner_->transform();
}
World& Component::world() const {
  return owner_->world();
}
Log& Component::log() const {
  return owner_->world().log();
}

void Component::setEnabled(bool on) {
  // Setting the same value again must not notify the World twice.
  if (enabled_ == on) return;
  enabled_ = on;
  world().componentEnabledChanged(*this);
}

bool Component::isActiveAndEnabled() const {
  return enabled_ && owner_->activeInHierarchy() && !isDestroyed();
}

RoutineHandle Component::startRoutine(Routine r) {
  return world().startRoutine(*this, std::move(r));
}
void Component::stopRoutine(RoutineHandle h) {
  world().stopRoutine(h);
}
void Component::stopAllRoutines() {
  world().stopRoutinesOf(*this);
}
void Component::invoke(std::function<void()> fn, double delay) {
  world().invoke(*this, std::move(fn), delay);
}
void Component::cancelInvokes() {
  world().cancelInvokes(*this);
}

}  // namespace motorua
