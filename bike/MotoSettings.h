#pragma once
// The bike controller's tuning records, one instance each per bike, filled from the bike
// template. They hold tuning and references into the bike's tree only; what changes while the
// bike rides lives on the controller. The records of engineSettings ... wheelFrictionSettings
// are nested objects in content; steering, body, wheelie and rider are read from the
// controller's own level, so their fields keep their names there.

#include <memory>
#include <string>

#include "platform/core/GameObject.h"
#include "platform/core/Reflect.h"
#include "platform/core/Transform.h"
#include "platform/math/Curve.h"
#include "platform/physics/Physics.h"

namespace motorua {

/// A friction material named by its id in content; resolved to the shared material at start.
struct FrictionMaterialRef {
  std::string id;
  std::shared_ptr<PhysicMaterial> material;
  void reflectField(Reflector& r, std::string_view name) { r.value(name, id); }
};

struct EngineSettings {
  int numOfGears = 0;                // gears of the automatic gearbox (count, at least 1)
  float torque = 0;                  // rear-wheel drive torque factor (N m per unit of throttle)
  AnimationCurve accelerationCurve;  // drive force (N) by gear ratio; brake and reverse force
                                     // by the (negative) acceleration input
  float topSpeed = 0;                // m/s; a manual gear's speed cap is its ratio times this
  float reversingSpeed = 0;          // m/s; below this the brake input also pushes backwards
  // The gear in effect, 0 while a shift is under way, and the position within it (0 ... 1).
  // The gearbox writes both as it runs; the template gives the gear shown before the first
  // shift, and the engine sound reads them here.
  int currentGear = 0;
  float gearRatio = 0;

  void reflect(Reflector& r);
};

struct AirTimeSettings {
  bool freestyle = false;                // air rotation by throttle and a soft return upright
  float airTimeRotationSensitivity = 0;  // factor of the air rotation impulse (N m s)
  float heightThreshold = 0;             // m of ground-ray length above which a stunt begins
  float groundSnapSensitivity = 0;       // 1/s rate of the soft return to upright

  void reflect(Reflector& r);
};

/// Wheelie and stoppie torques.
struct DSCONFIG {
  float WheelieBrakeForce = 5;          // nose-down torque factor of the brake on a wheelie
  float WheelieMultiplier = 5;          // nose-up torque factor of the wheelie (rad/s^2 per 5)
  float WheelieDrag = 15;               // angular drag (1/s) while the wheelie hold is on
  float wheelieAngularMultiplier = 90;  // yaw acceleration (rad/s^2) per unit of steering
  float StoppieBrakeForce = 0;          // nose-up velocity change factor of the brake
  float StoppieMultiplier = 5;          // nose-down torque factor of the stoppie
  float StoppieDrag = 90;               // angular drag (1/s) during a stoppie
  float StoppieAngularMultiplier = 90;  // yaw acceleration (rad/s^2) per unit of steering

  void reflect(Reflector& r);
};

/// References into the bike's own tree.
struct MotoGeometry {
  Ref<GameObject> handles;                 // the handlebar; steering turns it
  Ref<GameObject> fVisualWheel;            // front visual wheel; its first child spins
  Ref<GameObject> rVisualWheel;            // rear visual wheel
  Ref<GameObject> fPhysicsWheel;           // front physics wheel (body, sphere, joint)
  Ref<GameObject> rPhysicsWheel;           // rear physics wheel (body, sphere, joint)
  Ref<GameObject> Pedals;                  // optional pedal set, turned with the rear wheel
  Ref<GameObject> HandleHandRotationObj;   // optional throttle grip
  float pedalSpeed = 0.14f;                // pedal turn per rear-wheel turn (ratio)
  Ref<GameObject> secondaryFVisualWheel;   // optional second front visual wheel
  Ref<GameObject> secondaryFPhysicsWheel;  // optional second front physics wheel

  void reflect(Reflector& r);
  /// The second front wheel is used only when both its objects are set.
  bool hasSecondWheel() const { return secondaryFVisualWheel && secondaryFPhysicsWheel; }
};

struct WheelFrictionSettings {
  FrictionMaterialRef fPhysicMaterial;  // material of the front physics wheel(s)
  FrictionMaterialRef rPhysicMaterial;  // material of the rear physics wheel
  Vec2 fFriction;                       // front wheel: x static, y dynamic friction coefficient
  Vec2 rFriction;                       // rear wheel: x static, y dynamic friction coefficient

  void reflect(Reflector& r);
};

/// The handlebar and the second front wheel.
struct SteeringSettings {
  AnimationCurve steerAngle;  // handlebar angle (degrees) by speed (m/s)
  Vec2 steerControls;         // button layout: steering ramp (x) and return (y) rates, 1/s
  Vec3 RotationAxis;          // the handlebar's local steering axis
  float axisAngle = 0;        // tilt (degrees) of the second front visual wheel per steer
  float xQuat = 0;            // share of that tilt about x (factor)
  float zQuat = 0;            // share of that tilt about z (factor)

  void reflect(Reflector& r);
};

/// The body's lean and centre of mass.
struct BodySettings {
  AnimationCurve leanCurve;       // lean angle (degrees) by lean input (-1 ... 1)
  bool groundConformity = false;  // add the current roll to the lean every step
  Vec3 centerOfMassOffset;        // the body's centre of mass, local frame (m)

  void reflect(Reflector& r);
};

/// Limits, drag and wobble of the wheelie and stoppie, and the wheelie balance lock.
struct WheelieSettings {
  float molejoIntensidade = 2;     // pitch wobble amplitude of the wheelie torque (factor)
  float molejoFrequencia = 6;      // pitch wobble frequency (rad/s)
  float lateralIntensidade = 3;    // side wobble amplitude of the wheelie torques (factor)
  float lateralFrequencia = 3.5f;  // side wobble frequency (rad/s)
  float wheelieDragNormal = 1.5f;  // angular drag (1/s) outside a held wheelie
  float anguloTravaGrau = 80;      // tilt (degrees) at which the wheelie balance lock engages
  float AngleLimit = 90;           // pitch limit (degrees) of the wheelie torques
  float AngleLimitStoppie = 50;    // pitch limit (degrees) of the stoppie torques

  void reflect(Reflector& r);
};

/// The rider's move back at the start of a wheelie and its forward lean on one.
struct RiderSettings {
  Ref<Transform> riderTransform;   // optional: the rider part moved back on a wheelie
  float wheelieOffsetZ = 0.2f;     // how far back the rider moves (m)
  float wheelieMoveSpeed = 5;      // easing rate of the rider's move (1/s)
  float offsetThresholdAngle = 3;  // pitch (degrees) below which a wheelie start moves the rider
  float resetThresholdAngle = 1;   // pitch (degrees) below which a new move may start
  float angleOnWheelie = 50;       // forward lean (degrees) of the rider's IK on a wheelie

  void reflect(Reflector& r);
};

}  // namespace motorua
