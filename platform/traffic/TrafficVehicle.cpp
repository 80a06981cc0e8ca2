/*
 * Exposes a traffic vehicle's settings to content, picks up the rigid body beside it on creation
 * and reads the vehicle's speed from that body.
 */
#include "platform/traffic/TrafficVehicle.h"

#include "platform/core/GameObject.h"
#include "platform/physics/Rigidbody.h"
#include "platform/traffic/TrafficSpawner.h"

namespace motorua {

void TrafficVehicle::reflect(Reflector& r) {
  r.field("speedFactor", speedFactor);
  r.field("acceleration", acceleration);
  r.field("deceleration", deceleration);
  r.field("length", length);
  r.field("sensorHeight", sensorHeight);
  r.field("rideHeight", rideHeight);
}

void TrafficVehicle::onCreate() {
  body_ = gameObject().getComponent<Rigidbody>();
}

// Uses the whole velocity, vertical part included: 10 m/s gives 36 km/h. Without a body the answer
// is 0.
float TrafficVehicle::speedKmh() const {
  Rigidbody* rb = body_.get();
  return rb ? rb->velocity().length() * 3.6f : 0;
}

}  // namespace motorua
