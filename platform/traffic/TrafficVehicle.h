#pragma once
// The traffic vehicle component, on the root of every traffic vehicle template beside its
// rigid body: its driving settings and its speed. The spawner that made it drives it.

#include "platform/core/Component.h"
#include "platform/physics/Rigidbody.h"

namespace motorua {

class TrafficSpawner;

class TrafficVehicle : public Component {
 public:
  float speedFactor = 1;      // share of the lane's speed limit this vehicle keeps
  float acceleration = 2.5f;  // m/s^2
  float deceleration = 6;     // m/s^2 when braking
  float length = 4.5f;        // bumper to bumper, m
  float sensorHeight = 0.7f;  // height of the obstacle ray above the lane, m
  float rideHeight = 0;       // height of the object's origin above the lane, m

  /// The rigid body's speed in km/h.
  float speedKmh() const;
  /// The spawner driving this vehicle, or nullptr for a vehicle placed by hand.
  TrafficSpawner* spawner() const { return spawner_.get(); }

  void reflect(Reflector& r) override;
  void onCreate() override;

 private:
  friend class TrafficSpawner;
  Ref<Rigidbody> body_;
  Ref<TrafficSpawner> spawner_;
};

}  // namespace motorua
