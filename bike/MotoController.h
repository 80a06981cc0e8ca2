#pragma once
// The player bike's controller, on the root of every bike (tag "Moto"). The owner's copy
// simulates: every physics step it drives, brakes, shifts, steers, leans and balances the bike;
// every frame it detects wheelies and stoppies and writes the rider's lean. Every other copy
// only shows the replicated values and follows the owner through transform sync.

#include <array>
#include <memory>
#include <string>

#include "bike/ChaseCamera.h"
#include "bike/ChatPanel.h"
#include "bike/ManualGearShift.h"
#include "bike/MotoProceduralIKHandler.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/math/Curve.h"
#include "platform/net/NetworkBehaviour.h"
#include "platform/physics/Physics.h"
#include "platform/ui/Graphic.h"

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
  int currentGear = 0;               // runtime: the gear in effect, 0 while a shift is under way
  float gearRatio = 0;               // runtime: position within the current gear, 0 ... 1

  void reflect(Reflector& r);
};

struct AirTimeSettings {
  bool freestyle = false;                // air rotation by throttle and a soft return upright
  float airTimeRotationSensitivity = 0;  // factor of the air rotation impulse (N m s)
  float heightThreshold = 0;             // m of ground-ray length above which a stunt begins
  float groundSnapSensitivity = 0;       // 1/s rate of the soft return to upright

  void reflect(Reflector& r);
};

/// Wheelie and stoppie tuning.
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
};

struct WheelFrictionSettings {
  FrictionMaterialRef fPhysicMaterial;  // material of the front physics wheel(s)
  FrictionMaterialRef rPhysicMaterial;  // material of the rear physics wheel
  Vec2 fFriction;                       // front wheel: x static, y dynamic friction coefficient
  Vec2 rFriction;                       // rear wheel: x static, y dynamic friction coefficient

  void reflect(Reflector& r);
};

class MotoController : public NetworkBehaviour {
 public:
  /// Speed bands of the automatic gearbox (m/s): band i is gear i.
  static constexpr std::array<float, 6> GearSpeedBands{0, 5, 15, 28, 40, 100};

  // Tuning records.
  EngineSettings engineSettings;
  AirTimeSettings airTimeSettings;
  DSCONFIG dsCONFIG;
  MotoGeometry motoGeometry;
  WheelFrictionSettings wheelFrictionSettings;

  // Tuning.
  float molejoIntensidade = 2;     // pitch wobble amplitude of the wheelie torque (factor)
  float molejoFrequencia = 6;      // pitch wobble frequency (rad/s)
  float lateralIntensidade = 3;    // side wobble amplitude of the wheelie torques (factor)
  float lateralFrequencia = 3.5f;  // side wobble frequency (rad/s)
  float wheelieDragNormal = 1.5f;  // angular drag (1/s) outside a held wheelie
  AnimationCurve steerAngle;       // handlebar angle (degrees) by speed (m/s)
  Vec2 steerControls;              // button layout: steering ramp (x) and return (y) rates, 1/s
  Vec3 RotationAxis;               // the handlebar's local steering axis
  AnimationCurve leanCurve;        // lean angle (degrees) by lean input (-1 ... 1)
  float axisAngle = 0;             // tilt (degrees) of the second front visual wheel per steer
  float xQuat = 0;                 // share of that tilt about x (factor)
  float zQuat = 0;                 // share of that tilt about z (factor)
  Vec3 centerOfMassOffset;         // the body's centre of mass, local frame (m)
  bool groundConformity = false;   // add the current roll to the lean every step
  float anguloTravaGrau = 80;      // tilt (degrees) at which the wheelie balance lock engages
  Ref<Transform> riderTransform;   // optional: the rider part moved back on a wheelie
  float wheelieOffsetZ = 0.2f;     // how far back the rider moves (m)
  float wheelieMoveSpeed = 5;      // easing rate of the rider's move (1/s)
  float offsetThresholdAngle = 3;  // pitch (degrees) below which a wheelie start moves the rider
  float resetThresholdAngle = 1;   // pitch (degrees) below which a new move may start
  float angleOnWheelie = 50;       // forward lean (degrees) of the rider's IK on a wheelie
  float AngleLimit = 90;           // pitch limit (degrees) of the wheelie torques
  float AngleLimitStoppie = 50;    // pitch limit (degrees) of the stoppie torques
  Ref<Text> painel;                // optional speedometer label (km/h)
  Ref<GameObject> Trick1;          // while active in the scene, the wheelie swing is off
  TemplateRef NamePlatePrefab;     // name plate shown over other players' bikes
  Ref<GameObject> Carona;          // the passenger model
  Ref<GameObject> ThirdPersonController;  // the on-foot walker; filled by walk mode

  // Input, written every frame by the driving controls on the owner's device.
  float customAccelerationAxis = 0;  // throttle (> 0) or brake and reverse (< 0)
  float customSteerAxis = 0;         // steering, negative left
  bool wheelieInput = false;
  bool stoppieInput = false;

  // Replicated, in this order.
  NetVar<float> customLeanAxis{this, 0.0f};
  NetVar<float> rawCustomAccelerationAxis{this, 0.0f};
  NetVar<float> pickUpSpeed{this, 0.0f};
  NetVar<FixedString32> playerName{this};
  NetVar<FixedString512> message{this};

  /// The local player's bike in this World; unset until it starts, and again once destroyed.
  static Ref<MotoController> Owner(World& world);

  // References found at creation and start.
  Ref<Rigidbody> rb, fWheelRb, rWheelRb, secondaryFWheelRb;
  Ref<ConfigurableJoint> fPhysicsWheelConfigJoint, rPhysicsWheelConfigJoint,
      secondaryFPhysicsWheelConfigJoint;
  Ref<MotoProceduralIKHandler> dsMPIKH;
  Ref<ChatPanel> console;
  Ref<ManualGearShift> manualGearShift;
  Ref<GameObject> ManualGearShiftOBJ;
  Ref<GameObject> NamePlate;

  // Runtime state.
  bool isReversing = false, isAirborne = false, stuntMode = false;
  bool isOnWheelie = false, isOnStoppie = false, lastLeft = false;
  int currGear = 0, prevGear = 0, Marcha = 0;
  bool changeGear = false;
  bool dormindoNoGrau = false;     // wheelie balance lock engaged
  Quat anguloTravado;              // attitude held by the balance lock
  bool manterGrau = false;         // wheelie hold
  float timeRepeat = 0;            // handlebar swing time (s)
  float turnLeanAmount = 0;        // degrees
  float groundZ = 0;               // degrees
  float deltaAngularVelocity = 0;  // rear wheel spin rate (rad/s)
  Vec3 riderOriginalLocalPos, wheelieTargetPos;
  bool offsetApplied = false;
  bool disableHandles = false;  // set by the tricks

  // Operations.
  float GetSpeed() const;
  /// Starts a shift pause: gear 0 at once, the gear again after `time` seconds of game time.
  void GearChange(float time);
  void AtivarCarona();
  void DesativarCarona();
  void FreezeAll(bool status);
  float GroundConformity(bool toggle);
  void AddToConsole(const FixedString512& previous, const FixedString512& current);
  void TravarGrau();
  void LiberarGrau();

  /// The lean input and pick-up speed as copies show them: a value from another device that
  /// is not finite is ignored and the last finite one kept.
  float shownLean() const;
  float shownPickUpSpeed() const;

  // Gearbox rules, also used by the tests.
  static int automaticGear(float speed, int numOfGears);
  static float automaticGearRatio(float speed, int numOfGears, int gear);
  /// The speedometer's text for a speed in km/h: rounded half to even, a plain integer.
  static std::string speedometerText(double kmh);
  /// Unsigned angles (degrees) of the root: nose above or below the horizon, and up from
  /// world up.
  static float pitchOf(const Quat& rotation);
  static float tiltOf(const Quat& rotation);

  void reflect(Reflector& r) override;
  void onCreate() override;
  void onStart() override;
  void onPhysicsStep() override;
  void onFrame() override;
  void onAfterFrame() override;

 private:
  Routine gearChangeRoutine(float time);
  void ownerPhysicsStep();
  void automaticGearbox(float u, float raw, float dt);
  void manualGearbox(float u, float raw, float dt);
  void twistGrip(bool open, float dt);
  void balanceLock(float dt);
  void dampSideways(Rigidbody& wheel, Vec2 friction);
  void wheelieTorques();
  void stoppieTorques();
  void ownerFrame();
  int gearCount() const;

  PhysicsWorld* physics_ = nullptr;
  Ref<BoxCollider> hull_;
  Ref<Text> plateLabel_;
  mutable float shownLean_ = 0;
  mutable float shownPickUpSpeed_ = 0;
};

}  // namespace motorua
