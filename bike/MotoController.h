#pragma once
// The player bike's controller, on the root of every bike (tag "Moto"). The owner's copy
// simulates: every physics step it drives, brakes, shifts, steers, leans and balances the bike;
// every frame it detects wheelies and stoppies and writes the rider's lean. Every other copy
// only shows the replicated values and follows the owner through transform sync.
// The tuning records are in MotoSettings.h; the drive side of the physics step is in
// MotoGearbox.cpp and the stunt torques in MotoStunts.cpp.

#include <array>
#include <memory>
#include <optional>
#include <string>

#include "bike/ChaseCamera.h"
#include "bike/ChatPanel.h"
#include "bike/ManualGearShift.h"
#include "bike/MotoProceduralIKHandler.h"
#include "bike/MotoSettings.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/math/Curve.h"
#include "platform/net/NetworkBehaviour.h"
#include "platform/physics/Physics.h"
#include "platform/ui/Graphic.h"

namespace motorua {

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

  SteeringSettings steering;
  BodySettings body;
  WheelieSettings wheelie;
  RiderSettings rider;

  // References into the scene and the bike's tree.
  Ref<Text> painel;                   // optional speedometer label (km/h)
  Ref<GameObject> Trick1;             // while active in the scene, the wheelie swing is off
  TemplateRef NamePlatePrefab;        // name plate shown over other players' bikes
  Ref<GameObject> Carona;             // the passenger model
  TemplateRef ThirdPersonController;  // the on-foot walker's template

  // Input, written every frame by the driving controls on the owner's device.
  float customAccelerationAxis = 0;  // throttle (> 0) or brake and reverse (< 0)
  float customSteerAxis = 0;         // steering, negative left
  bool wheelieInput = false;
  bool stoppieInput = false;

  // Replicated, in this order; the other copies only show the axes and the pick-up, which are
  // sent in thousandths.
  NetVar<float> customLeanAxis{this, 0.0f, NetStep{0.001f}};
  NetVar<float> rawCustomAccelerationAxis{this, 0.0f, NetStep{0.001f}};
  NetVar<float> pickUpSpeed{this, 0.0f, NetStep{0.001f}};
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
  // The owner's physics step, in the order it runs (MotoController.cpp).
  void turnPedals(float raw, float dt);
  void steerFrontWheels(float steer);
  void showSpeed();
  Vec3 driveCentreOfMass(float raw, float steer) const;
  void steerHandlebar(float u, float steer);
  void swingHandlebar(float steer, float dt);
  void poseSecondWheel(float u, float steer);
  void writeFriction();
  void dampSideways(Rigidbody& wheel, Vec2 friction, const std::optional<RaycastHit>& ground);
  void readGround(float raw, const std::optional<RaycastHit>& ground);
  void applyLean(float u, float dt);
  void readRearWheelSpin();
  // The gearbox and the drive (MotoGearbox.cpp).
  void automaticGearbox(float u, float raw, float dt);
  void manualGearbox(float u, float raw, float dt);
  void twistGrip(bool open, float dt);
  Routine gearChangeRoutine(float time);
  int gearCount() const;
  // The stunt torques and the balance lock (MotoStunts.cpp).
  void balanceLock(float dt);
  void airRotation(float raw);
  void wheelieTorques();
  void stoppieTorques();
  // The owner's frame.
  bool onOneWheel(const Ref<GameObject>& lifted, const Ref<GameObject>& grounded);
  void moveRiderTarget();
  void leanRider(float dt);

  PhysicsWorld* physics_ = nullptr;
  Ref<BoxCollider> hull_;
  Ref<Text> plateLabel_;
  mutable float shownLean_ = 0;
  mutable float shownPickUpSpeed_ = 0;
};

}  // namespace motorua
