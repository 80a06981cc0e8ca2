#pragma once
// Traffic motorbikes pop wheelies at random: every 5 s one draw in four arms a wheelie, which
// the bike pops (its trick model shown, "GoWheelie") once it rides faster than 45 km/h; below
// 15 km/h it ends the wheelie ("OutWheelie") and the normal model comes back 1 s later.

#include "platform/anim/Animator.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

namespace motorua {

class TrafficVehicle;

class VehicleTricks : public Component {
 public:
  static constexpr float kDrawSeconds = 5;
  static constexpr float kPopKmh = 45;
  static constexpr float kEndKmh = 15;
  static constexpr double kRestoreSeconds = 1;

  Ref<GameObject> MotoTricks;  // the trick model, with an animator
  Ref<GameObject> MotoMain;    // the normal model
  Ref<GameObject> Wheels;      // the normal model's wheels

  bool GoWheelieBool = false;  // a wheelie is armed and waits for speed

  int NumberToRandomizeWheelie() const { return number_; }
  float vehicleSpeed() const { return vehicleSpeed_; }

  void reflect(Reflector& r) override;
  void onStart() override;
  void onPhysicsStep() override;

 private:
  void trigger(const char* name);
  Routine restoreModels();

  Ref<Animator> animator_;
  Ref<TrafficVehicle> vehicle_;
  float timeToRandomizeWheelie_ = 0;
  int number_ = 0;
  float vehicleSpeed_ = 0;
};

}  // namespace motorua
