/*
 * One flag, trafficOn_, drives everything here: onCreate reads it from the preferences, a click
 * flips it, and both then bring the spawner instance, the vehicles' visibility and the check mark
 * into line with it. A click changes the flag first, because the value stored, the branch taken
 * and the mark drawn by refresh all read it.
 */
#include "world/TrafficToggleButton.h"

#include "platform/core/World.h"

namespace motorua {

void TrafficToggleButton::reflect(Reflector& r) {
  r.field("spawnerPrefab", spawnerPrefab);
  r.field("spawnerParent", spawnerParent);
  r.field("vehiclesParent", vehiclesParent);
  r.field("label", label);
  r.field("checkMark", checkMark);
}

void TrafficToggleButton::onCreate() {
  // With nothing stored yet the default of 1 gives traffic on; a stored 0 or 2 gives off.
  trafficOn_ = world().prefs().getInt("trafficOn", 1) == 1;
  if (trafficOn_) createInstance();
  showVehicles(trafficOn_);
  refresh();
}

void TrafficToggleButton::OnClickToggle() {
  trafficOn_ = !trafficOn_;
  // The store writes itself at the end of the frame, so the choice survives a kill.
  world().prefs().setInt("trafficOn", trafficOn_ ? 1 : 0);
  if (trafficOn_) {
    createInstance();
    showVehicles(true);
  } else {
    showVehicles(false);
    if (GameObject* g = spawnerInstance_.get()) world().destroy(*g);
    spawnerInstance_.reset();
  }
  refresh();
}

void TrafficToggleButton::createInstance() {
  if (!spawnerPrefab) {
    log().warning("Traffic: spawnerPrefab não setado.");
    return;
  }
  // Removing the earlier instance first keeps repeated calls from stacking up spawners.
  if (GameObject* g = spawnerInstance_.get()) world().destroy(*g);
  Transform* parent = spawnerParent.get();
  auto made = world().instantiate(spawnerPrefab, parent ? &parent->gameObject() : nullptr);
  if (!made) {
    log().error("Traffic: " + made.error());
    return;
  }
  spawnerInstance_ = *made;
}

void TrafficToggleButton::showVehicles(bool on) {
  if (GameObject* p = vehiclesParent.get()) {
    p->setActive(on);
    return;
  }
  for (GameObject* v : world().findAllWithTag("TrafficVehicle")) v->setActive(on);
}

void TrafficToggleButton::refresh() {
  if (GameObject* m = checkMark.get()) m->setActive(trafficOn_);
  if (Text* t = label.get()) t->text = "Tráfego";
}

}  // namespace motorua
