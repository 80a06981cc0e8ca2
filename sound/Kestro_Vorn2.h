#pragma once
// The bridge from a bike to its engine-sound component: a simple model of the engine's
// revolutions, driven by the throttle and the bike's gear changes, fed every frame to the
// component with the throttle, the road speed and the shifting state. Local, on every copy that
// carries it. On the owner's copy the throttle is this device's (the "Vertical" axis or the
// touch throttle); on other players' copies it is the bike's published throttle and the speed
// its synchronised motion, so a local key never revs someone else's engine. While the rider is
// thrown off, the engine falls silent.

#include "bike/CrashState.h"
#include "bike/MotoController.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/EngineSound.h"
#include "platform/core/Component.h"

namespace motorua::Tonvale {

class Kestro_Vorn2 : public Component {
 public:
  // Tuning.
  float waitAtShiftingValue = 0.3f;  // s: how long a gear change ignores the throttle
  bool revLimiter = false;           // copied once into the component's rev-limit switch
  float idleRPM = 900;               // rev/min without throttle
  float maxRPM = 7000;               // rev/min with throttle
  float targetRPM = 900;             // eased target of rpm
  float accelerationRate = 1.5f;     // 1/s: easing of the target toward maxRPM
  float decelerationRate = 3.5f;     // 1/s: easing of the target toward idleRPM

  // Found at start.
  Ref<EngineSound> zuv2;             // the engine-sound component in this object's hierarchy
  Ref<MotoController> rodax;         // the bike
  Ref<GameObject> bike;              // the object that carries rodax
  Ref<GameObject> rodaxAudio;        // the object of the bike's MotoSound
  Ref<AudioSource> rodaxStockAudio;  // MotoSound's source, switched off
  Ref<Rigidbody> currentSpeed;       // the bike's rigid body

  // Runtime state.
  float _currentSpeedValue = 0;  // last road speed sent
  float waitAtShifting = 0;      // s: the shift wait as last built
  float _waitAtShifting = 0;     // waitAtShiftingValue when the wait was last built
  int _currentGear = 0;          // last non-zero gear seen
  bool isChangingGears = false;
  float rpm = 0;            // simulated revolutions per minute
  bool acelerando = false;  // touch throttle held

  /// The touch throttle's press (true) and release (false).
  void Acelerar(bool estado) { acelerando = estado; }
  /// The owner's throttle: the "Vertical" axis above a tenth, or the touch throttle held.
  static bool throttleHeld(float vertical, bool touch) { return vertical > 0.1f || touch; }

  void reflect(Reflector& r) override;
  void onEnable() override;
  void onStart() override;
  void onFrame() override;
  void onAfterFrame() override;

 private:
  bool throttle();
  float roadSpeed();
  void followCrash();
  Routine WaitForShifting(float wait);

  Ref<CrashState> crash_;
  bool silenced_ = false;  // the engine was switched off for a crash
  bool hasLastRoot_ = false;
  Vec3 lastRoot_;
};

}  // namespace motorua::Tonvale
