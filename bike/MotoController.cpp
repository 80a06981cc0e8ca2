#include "bike/MotoController.h"

#include <charconv>
#include <cmath>

#include "platform/core/World.h"
#include "platform/math/Scalar.h"

namespace motorua {

namespace {

const Vec3 kWorldDown{0, -1, 0};
constexpr float kWheelieRay = 0.8f;        // m, the wheelie and stoppie rays
constexpr float kGroundedWheel = 0.5f;     // m, a wheel closer than this to the ground grips
constexpr float kAirborneRay = 1.5f;       // m, ground-ray length beyond which the bike flies
constexpr float kShiftPause = 0.15f;       // s of game time with gear 0 during a shift
constexpr float kLockReleaseTilt = 60.0f;  // degrees
constexpr float kStoppieSpin = -30.0f;     // rad/s the rear wheel must spin below for a stoppie

// The local player's bike of one World.
struct LocalBike : WorldSystem {
  explicit LocalBike(World&) {}
  Ref<MotoController> owner;
};

bool bothSet(const Ref<GameObject>& a, const Ref<GameObject>& b) {
  return a && b;
}

Rigidbody& bodyOf(const Ref<GameObject>& go) {
  Rigidbody* rb = go->getComponent<Rigidbody>();
  if (!rb) throw MissingReference(go->path() + " has no Rigidbody");
  return *rb;
}

ConfigurableJoint& jointOf(const Ref<GameObject>& go) {
  ConfigurableJoint* j = go->getComponent<ConfigurableJoint>();
  if (!j) throw MissingReference(go->path() + " has no ConfigurableJoint");
  return *j;
}

Collider& sphereOf(const Ref<GameObject>& go) {
  SphereCollider* s = go->getComponent<SphereCollider>();
  if (!s) throw MissingReference(go->path() + " has no SphereCollider");
  return *s;
}

PhysicMaterial& materialOf(const FrictionMaterialRef& m, const char* field) {
  if (!m.material) throw MissingReference(std::string(field) + " is not set");
  return *m.material;
}

void spin(Transform& t, float degrees, Vec3 axis) {
  t.setLocalRotation(t.localRotation() * Quat::angleAxis(degrees, axis));
}

}  // namespace

// ---- records ----

void EngineSettings::reflect(Reflector& r) {
  r.field("numOfGears", numOfGears);
  r.field("torque", torque);
  r.field("accelerationCurve", accelerationCurve);
  r.field("topSpeed", topSpeed);
  r.field("reversingSpeed", reversingSpeed);
  r.field("currentGear", currentGear);
  r.field("gearRatio", gearRatio);
}

void AirTimeSettings::reflect(Reflector& r) {
  r.field("freestyle", freestyle);
  r.field("airTimeRotationSensitivity", airTimeRotationSensitivity);
  r.field("heightThreshold", heightThreshold);
  r.field("groundSnapSensitivity", groundSnapSensitivity);
}

void DSCONFIG::reflect(Reflector& r) {
  r.field("WheelieBrakeForce", WheelieBrakeForce);
  r.field("WheelieMultiplier", WheelieMultiplier);
  r.field("WheelieDrag", WheelieDrag);
  r.field("wheelieAngularMultiplier", wheelieAngularMultiplier);
  r.field("StoppieBrakeForce", StoppieBrakeForce);
  r.field("StoppieMultiplier", StoppieMultiplier);
  r.field("StoppieDrag", StoppieDrag);
  r.field("StoppieAngularMultiplier", StoppieAngularMultiplier);
}

void MotoGeometry::reflect(Reflector& r) {
  r.field("handles", handles);
  r.field("fVisualWheel", fVisualWheel);
  r.field("rVisualWheel", rVisualWheel);
  r.field("fPhysicsWheel", fPhysicsWheel);
  r.field("rPhysicsWheel", rPhysicsWheel);
  r.field("Pedals", Pedals);
  r.field("HandleHandRotationObj", HandleHandRotationObj);
  r.field("pedalSpeed", pedalSpeed);
  r.field("secondaryFVisualWheel", secondaryFVisualWheel);
  r.field("secondaryFPhysicsWheel", secondaryFPhysicsWheel);
}

void WheelFrictionSettings::reflect(Reflector& r) {
  r.field("fPhysicMaterial", fPhysicMaterial);
  r.field("rPhysicMaterial", rPhysicMaterial);
  r.field("fFriction", fFriction);
  r.field("rFriction", rFriction);
}

void MotoController::reflect(Reflector& r) {
  r.field("engineSettings", engineSettings);
  r.field("airTimeSettings", airTimeSettings);
  r.field("dsCONFIG", dsCONFIG);
  r.field("motoGeometry", motoGeometry);
  r.field("wheelFrictionSettings", wheelFrictionSettings);
  r.field("molejoIntensidade", molejoIntensidade);
  r.field("molejoFrequencia", molejoFrequencia);
  r.field("lateralIntensidade", lateralIntensidade);
  r.field("lateralFrequencia", lateralFrequencia);
  r.field("wheelieDragNormal", wheelieDragNormal);
  r.field("steerAngle", steerAngle);
  r.field("steerControls", steerControls);
  r.field("RotationAxis", RotationAxis);
  r.field("leanCurve", leanCurve);
  r.field("axisAngle", axisAngle);
  r.field("xQuat", xQuat);
  r.field("zQuat", zQuat);
  r.field("centerOfMassOffset", centerOfMassOffset);
  r.field("groundConformity", groundConformity);
  r.field("anguloTravaGrau", anguloTravaGrau);
  r.field("riderTransform", riderTransform);
  r.field("wheelieOffsetZ", wheelieOffsetZ);
  r.field("wheelieMoveSpeed", wheelieMoveSpeed);
  r.field("offsetThresholdAngle", offsetThresholdAngle);
  r.field("resetThresholdAngle", resetThresholdAngle);
  r.field("angleOnWheelie", angleOnWheelie);
  r.field("AngleLimit", AngleLimit);
  r.field("AngleLimitStoppie", AngleLimitStoppie);
  r.field("painel", painel);
  r.field("Trick1", Trick1);
  r.field("NamePlatePrefab", NamePlatePrefab);
  r.field("Carona", Carona);
  r.field("ThirdPersonController", ThirdPersonController);
  // Input, replicated values and riding state: tools read them (the runner's watches).
  r.field("customAccelerationAxis", customAccelerationAxis);
  r.field("customSteerAxis", customSteerAxis);
  r.field("wheelieInput", wheelieInput);
  r.field("stoppieInput", stoppieInput);
  r.field("customLeanAxis", customLeanAxis);
  r.field("rawCustomAccelerationAxis", rawCustomAccelerationAxis);
  r.field("pickUpSpeed", pickUpSpeed);
  r.field("playerName", playerName);
  r.field("message", message);
  r.field("isReversing", isReversing);
  r.field("isAirborne", isAirborne);
  r.field("isOnWheelie", isOnWheelie);
  r.field("isOnStoppie", isOnStoppie);
  r.field("dormindoNoGrau", dormindoNoGrau);
  r.field("manterGrau", manterGrau);
}

// ---- static helpers ----

Ref<MotoController> MotoController::Owner(World& world) {
  return world.systemOrAdd<LocalBike>().owner;
}

int MotoController::automaticGear(float speed, int numOfGears) {
  int n = numOfGears < 1 ? 1 : numOfGears;
  int gear = clamp(floorToInt((double(speed) + n) / n), 0, n);
  for (int i = 0; i < 5; ++i) {
    if (GearSpeedBands[i] <= speed && speed < GearSpeedBands[i + 1]) return i;
  }
  return gear;
}

float MotoController::automaticGearRatio(float speed, int numOfGears, int gear) {
  float n = float(numOfGears < 1 ? 1 : numOfGears);
  return clamp01((speed + n) / n - float(gear));
}

std::string MotoController::speedometerText(double kmh) {
  char buf[16];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, roundToEvenInt(kmh));
  (void)ec;
  return std::string(buf, end);
}

float MotoController::pitchOf(const Quat& rotation) {
  Vec3 forward = rotation * Vec3::forward();
  Vec3 flat = Quat::euler(0, rotation.eulerAngles().y, 0) * Vec3::forward();
  return angle(forward, flat);
}

float MotoController::tiltOf(const Quat& rotation) {
  return angle(rotation * Vec3::up(), Vec3::up());
}

float MotoController::shownLean() const {
  if (std::isfinite(customLeanAxis.value())) shownLean_ = customLeanAxis.value();
  return shownLean_;
}

float MotoController::shownPickUpSpeed() const {
  if (std::isfinite(pickUpSpeed.value())) shownPickUpSpeed_ = pickUpSpeed.value();
  return shownPickUpSpeed_;
}

int MotoController::gearCount() const {
  return engineSettings.numOfGears < 1 ? 1 : engineSettings.numOfGears;
}

// ---- public operations ----

float MotoController::GetSpeed() const {
  return rb->velocity().length();
}

Routine MotoController::gearChangeRoutine(float time) {
  changeGear = false;
  engineSettings.currentGear = 0;
  co_await waitSeconds(time);
  changeGear = true;
}

void MotoController::GearChange(float time) {
  startRoutine(gearChangeRoutine(time));
}

void MotoController::AtivarCarona() {
  Carona->setActive(true);
}

void MotoController::DesativarCarona() {
  Carona->setActive(false);
}

void MotoController::FreezeAll(bool status) {
  rb->setConstraints(status ? RigidbodyConstraints::FreezeAll : RigidbodyConstraints::None);
}

float MotoController::GroundConformity(bool toggle) {
  if (toggle) groundZ = transform().eulerAngles().z;
  return groundZ;
}

void MotoController::AddToConsole(const FixedString512&, const FixedString512& current) {
  if (current.size() < 2) return;
  std::string line = playerName.value().str();
  line += ": ";
  line += current.view();
  console->MessageAppend(line);
}

void MotoController::TravarGrau() {
  dormindoNoGrau = true;
  anguloTravado = rb->rotation();
  rb->setConstraints(RigidbodyConstraints::FreezeRotationX | RigidbodyConstraints::FreezeRotationZ);
}

void MotoController::LiberarGrau() {
  dormindoNoGrau = false;
  rb->setConstraints(RigidbodyConstraints::None);
}

// ---- creation and start ----

void MotoController::onCreate() {
  transform().setRotation(Quat::euler(0, transform().eulerAngles().y, 0));
  ManualGearShiftOBJ = world().findWithTag("UI/UIMarcha");
  manualGearShift = ManualGearShiftOBJ->getComponent<ManualGearShift>();
  if (!manualGearShift)
    throw MissingReference(ManualGearShiftOBJ->path() + " has no ManualGearShift");
}

void MotoController::onStart() {
  physics_ = &PhysicsWorld::of(world());

  // 1. The chat panel and its handler.
  console = world().findObjectOfType<ChatPanel>();
  message.onValueChanged.add([this](const FixedString512& p, const FixedString512& c) {
    world().guarded("MotoController.AddToConsole", this, [&] { AddToConsole(p, c); });
  });
  // 2. The chase camera follows the local bike.
  if (isOwner()) {
    Ref<GameObject> camera = world().findWithTag("MainCamera");
    Ref<ChaseCamera> chase = camera->getComponent<ChaseCamera>();
    chase->target = &transform();
  }
  // 3. to 8. Bodies and joints.
  rb = gameObject().getComponent<Rigidbody>();
  rb->setMaxAngularVelocity(kInfinity);
  world().app().setTargetFrameRate(60);
  fWheelRb = &bodyOf(motoGeometry.fPhysicsWheel);
  fWheelRb->setMaxAngularVelocity(kInfinity);
  if (bothSet(motoGeometry.secondaryFVisualWheel, motoGeometry.secondaryFPhysicsWheel)) {
    secondaryFWheelRb = &bodyOf(motoGeometry.secondaryFPhysicsWheel);
    secondaryFWheelRb->setMaxAngularVelocity(kInfinity);
  }
  if (riderTransform) {
    riderOriginalLocalPos = riderTransform->localPosition();
    wheelieTargetPos = riderOriginalLocalPos;
  }
  rWheelRb = &bodyOf(motoGeometry.rPhysicsWheel);
  rWheelRb->setMaxAngularVelocity(kInfinity);
  fPhysicsWheelConfigJoint = &jointOf(motoGeometry.fPhysicsWheel);
  if (bothSet(motoGeometry.secondaryFVisualWheel, motoGeometry.secondaryFPhysicsWheel))
    secondaryFPhysicsWheelConfigJoint = &jointOf(motoGeometry.secondaryFPhysicsWheel);
  rPhysicsWheelConfigJoint = &jointOf(motoGeometry.rPhysicsWheel);
  // 9. The wheels never collide with the hull they hang from.
  hull_ = gameObject().getComponent<BoxCollider>();
  physics_->ignoreCollision(sphereOf(motoGeometry.rPhysicsWheel), *hull_);
  physics_->ignoreCollision(sphereOf(motoGeometry.fPhysicsWheel), *hull_);
  // 10. to 12. Name, plate and the local-player handle.
  if (isOwner()) {
    (void)playerName.set(FixedString32(world().prefs().getString("playername", "Guest")));
  } else {
    auto plate = world().instantiate(NamePlatePrefab);
    if (!plate) throw MissingReference("NamePlatePrefab: " + plate.error());
    NamePlate = *plate;
    NamePlate->transform().setParent(&transform(), true);
    plateLabel_ = NamePlate->child(0).child(0).getComponent<Text>();
  }
  if (isOwner()) world().systemOrAdd<LocalBike>().owner = this;
  // 13. The rider's IK.
  dsMPIKH = gameObject().getComponentInChildren<MotoProceduralIKHandler>();

  if (engineSettings.numOfGears < 1)
    log().warning(gameObject().path() + ": numOfGears must be at least 1; the gearbox uses 1");
  auto& wf = wheelFrictionSettings;
  if (!wf.fPhysicMaterial.id.empty())
    wf.fPhysicMaterial.material = physics_->material(wf.fPhysicMaterial.id);
  if (!wf.rPhysicMaterial.id.empty())
    wf.rPhysicMaterial.material = physics_->material(wf.rPhysicMaterial.id);
}

// ---- physics step ----

void MotoController::onPhysicsStep() {
  float dt = float(world().deltaTime());
  // 0. The front wheel's picture turns with the rear wheel's spin (every copy).
  spin(motoGeometry.fVisualWheel->transform().child(0), deltaAngularVelocity * kRadToDeg * dt,
       Vec3::right());
  if (!isOwner()) {
    if (plateLabel_ && plateLabel_->text != playerName.value().view())
      plateLabel_->text = playerName.value().view();
    return;
  }
  ownerPhysicsStep();
}

void MotoController::ownerPhysicsStep() {
  float dt = float(world().deltaTime());
  float raw = rawCustomAccelerationAxis.value();
  float steer = customSteerAxis;
  auto& geo = motoGeometry;
  bool pair = bothSet(geo.secondaryFVisualWheel, geo.secondaryFPhysicsWheel);

  // 1. Pedals.
  if (raw > 0 && geo.Pedals)
    spin(geo.Pedals->transform(), deltaAngularVelocity * kRadToDeg * geo.pedalSpeed * dt,
         -Vec3::right());
  // 2. The front physics wheel takes the handlebar's pose of the previous step.
  geo.fPhysicsWheel->transform().setRotation(geo.handles->transform().rotation());
  fPhysicsWheelConfigJoint->setAxis(Vec3::right());
  // 3. The second front physics wheel.
  if (pair) {
    Vec3 e = transform().eulerAngles();
    geo.secondaryFPhysicsWheel->transform().setRotation(
        Quat::euler(e.x, e.y + steer * steerAngle.evaluate(rb->velocity().length()), 0));
    secondaryFPhysicsWheelConfigJoint->setAxis(Vec3::right());
  }
  // 4. Speed.
  float u = GetSpeed();
  // 5. Speedometer.
  if (painel) {
    // Short enough for the string's own buffer: no allocation.
    std::string text = speedometerText(double(rb->velocity().length()) * 3.6);
    if (painel->text != text) painel->text = text;
  }
  // 6. Centre of mass: forward under throttle, so that the front stays down.
  Vec3 com;
  if (stuntMode) {
    com = hull_->center();
  } else {
    float dz = raw > 0 && steer == 0 ? 1 - 0.5f * engineSettings.gearRatio : 0;
    com = centerOfMassOffset + Vec3{0, 0, dz};
  }
  // 7. Gearbox and drive.
  if (manualGearShift->TransmissãoManual)
    manualGearbox(u, raw, dt);
  else
    automaticGearbox(u, raw, dt);

  // 8. Handlebar steering, reversed on a wheelie.
  Transform& handles = geo.handles->transform();
  if (!disableHandles) {
    float a = steer * steerAngle.evaluate(u);
    handles.setLocalRotation(Quat::angleAxis(isOnWheelie ? -a : a, RotationAxis));
  }
  // 9. The handlebar swings on a wheelie without steering to the right.
  if (isOnWheelie && !Trick1->activeInHierarchy()) {
    if (steer > 0) {
      timeRepeat = 0;
    } else {
      if (timeRepeat <= 1) timeRepeat += dt;
      float a = 34 * timeRepeat;
      if (dsMPIKH->leanSidewaysAngle.value() < 0) a = -a;
      handles.setLocalRotation(Quat::angleAxis(a, RotationAxis));
    }
  }
  // 10. Second front visual wheel.
  if (pair) {
    Transform& visual = geo.secondaryFVisualWheel->transform();
    visual.setPosition(geo.secondaryFPhysicsWheel->transform().position());
    float tilt = steer * -axisAngle;
    visual.setRotation(Quat::euler(xQuat * tilt, steer * steerAngle.evaluate(u), zQuat * tilt));
    visual.child(0).setLocalRotation(geo.rPhysicsWheel->transform().rotation());
  }
  // 11. Lean amount grows with speed up to 10 m/s.
  turnLeanAmount = std::min(0.1f * u, 1.0f) * -leanCurve.evaluate(customLeanAxis.value());
  // 12. Wheel friction.
  auto& wf = wheelFrictionSettings;
  PhysicMaterial& front = materialOf(wf.fPhysicMaterial, "wheelFrictionSettings.fPhysicMaterial");
  PhysicMaterial& rear = materialOf(wf.rPhysicMaterial, "wheelFrictionSettings.rPhysicMaterial");
  front.staticFriction = wf.fFriction.x;
  front.dynamicFriction = wf.fFriction.y;
  rear.staticFriction = wf.rFriction.x;
  rear.dynamicFriction = wf.rFriction.y;
  // 13. Wheels on the ground lose part of their sideways slide.
  dampSideways(*fWheelRb, wf.fFriction);
  dampSideways(*rWheelRb, wf.rFriction);
  if (pair) dampSideways(*secondaryFWheelRb, wf.fFriction);
  // 14. Ground ray: air time and stunts.
  Vec3 right = transform().right();
  if (auto hit = physics_->raycast(transform().position() + Vec3::up(), kWorldDown)) {
    isAirborne = hit->distance > kAirborneRay;
    if (hit->distance > airTimeSettings.heightThreshold && airTimeSettings.freestyle) {
      stuntMode = true;
      rb->addTorque(right * raw * -3.0f * airTimeSettings.airTimeRotationSensitivity,
                    ForceMode::Impulse);
    } else {
      stuntMode = false;
    }
  }
  // 15. The lean: the bike is rolled kinematically, not by the tyres.
  float roll = turnLeanAmount + GroundConformity(groundConformity);
  Vec3 e = transform().eulerAngles();
  if (!airTimeSettings.freestyle) {
    transform().setRotation(Quat::euler(e.x, e.y, roll));
  } else if (!stuntMode) {
    float snap = airTimeSettings.groundSnapSensitivity;
    Quat target = isAirborne ? Quat::euler(0, e.y, roll) : Quat::euler(e.x, e.y, roll);
    float factor = clamp01(isAirborne ? dt * snap : 10 * dt * snap);
    transform().setRotation(nlerp(transform().rotation(), target, factor));
  }
  // 16. Wheelie torques; while the wheelie hold is off the centre of mass goes back to rest.
  wheelieTorques();
  if (!manterGrau) com = centerOfMassOffset;
  // The centre of mass only matters to the simulation that follows, so it is written once.
  if (!(rb->centerOfMass() == com)) rb->setCenterOfMass(com);
  // 17. Rear wheel spin rate.
  deltaAngularVelocity =
      geo.rPhysicsWheel->transform().inverseTransformDirection(rWheelRb->angularVelocity()).x;
  // 18. Stoppie torques.
  stoppieTorques();
}

void MotoController::twistGrip(bool open, float dt) {
  if (!motoGeometry.HandleHandRotationObj) return;
  static const Quat kOpen = Quat::euler(-40, 5, 0);
  Transform& grip = motoGeometry.HandleHandRotationObj->transform();
  grip.setLocalRotation(nlerp(grip.localRotation(), open ? kOpen : Quat::identity(), 5 * dt));
}

void MotoController::automaticGearbox(float u, float raw, float dt) {
  int n = gearCount();
  // 7A.1 to 7A.4: the shift is seen one step late, against the gear of the previous step.
  if (currGear != prevGear) GearChange(kShiftPause);
  prevGear = currGear;
  currGear = automaticGear(GetSpeed(), n);
  // 7A.5 The wheelie balance lock.
  balanceLock(dt);
  // 7A.6, 7A.7
  if (changeGear) engineSettings.currentGear = currGear;
  engineSettings.gearRatio = automaticGearRatio(GetSpeed(), n, currGear);
  // 7A.8 Rear-wheel torque, none in gear 0 or during a shift.
  Vec3 forward = transform().forward();
  if (raw > 0) {
    twistGrip(true, dt);
    float c = float(clamp(engineSettings.currentGear, 0, 1));
    rWheelRb->addTorque(transform().right() * engineSettings.torque * customAccelerationAxis * c,
                        ForceMode::Force);
  } else {
    twistGrip(false, dt);
  }
  // 7A.9 Drive force.
  if (raw > 0 && !isAirborne)
    rb->addForce(forward * engineSettings.accelerationCurve.evaluate(engineSettings.gearRatio));
  // 7A.10 Reverse push.
  float brakeCurve = engineSettings.accelerationCurve.evaluate(customAccelerationAxis);
  if (u < engineSettings.reversingSpeed && raw < 0 && !isAirborne)
    rb->addForce(-forward * brakeCurve * 0.5f);
  // 7A.11
  isReversing = transform().inverseTransformDirection(rb->velocity()).z < -5;
  // 7A.12 Brake.
  if (raw < 0 && !isReversing && !isAirborne) rb->addForce(-forward * brakeCurve * 2.0f);
  // 7A.13
  (void)pickUpSpeed.set(std::min(0.2f * u, 1.0f));
}

void MotoController::manualGearbox(float u, float raw, float dt) {
  if (Marcha != prevGear) GearChange(kShiftPause);
  prevGear = Marcha;
  if (changeGear) engineSettings.currentGear = Marcha;
  engineSettings.gearRatio = clamp01(float(Marcha) / float(gearCount()));
  float cap = engineSettings.gearRatio * engineSettings.topSpeed;
  float curve = engineSettings.accelerationCurve.evaluate(engineSettings.gearRatio);
  Vec3 forward = transform().forward();
  if (raw > 0 && u < cap) {
    twistGrip(true, dt);
    rb->addForce(forward * curve * 0.025f, ForceMode::Acceleration);
  } else {
    twistGrip(false, dt);
  }
  if (raw < 0 && !isAirborne) rb->addForce(-forward * curve * 0.01f, ForceMode::Acceleration);
  isReversing = transform().inverseTransformDirection(rb->velocity()).z < -5;
  if (raw < 0 && !isReversing && !isAirborne)
    rb->addForce(-forward * curve * 0.025f, ForceMode::Acceleration);
  (void)pickUpSpeed.set(std::min(0.2f * u, 1.0f));
}

void MotoController::balanceLock(float dt) {
  float tilt = tiltOf(transform().rotation());
  if (!dormindoNoGrau && tilt >= anguloTravaGrau && isOnWheelie) TravarGrau();
  if (dormindoNoGrau) {
    if (tilt <= kLockReleaseTilt || customAccelerationAxis < 0) {
      LiberarGrau();
    } else {
      rb->moveRotation(slerp(rb->rotation(), anguloTravado, 15 * dt));
      rb->setAngularVelocity(Vec3::zero());
    }
  }
}

void MotoController::dampSideways(Rigidbody& wheel, Vec2 friction) {
  Transform& t = wheel.transform();
  auto hit = physics_->raycast(t.position(), kWorldDown);
  if (!hit || !(hit->distance < kGroundedWheel)) return;
  Vec3 local = t.inverseTransformDirection(wheel.velocity());
  local.x *= clamp01(1 / (friction.x + friction.y));
  wheel.setVelocity(t.transformDirection(local));
}

void MotoController::wheelieTorques() {
  auto& ds = dsCONFIG;
  float accel = customAccelerationAxis;
  float steer = customSteerAxis;
  float t = float(world().time());
  float p = pitchOf(transform().rotation());
  if (accel < 0) manterGrau = false;
  if (wheelieInput && p >= AngleLimit - 10) manterGrau = true;
  if (manterGrau) {
    if (p < AngleLimit) {
      rb->setAngularDrag(ds.WheelieDrag);
      rb->addRelativeTorque({-5 * ds.WheelieMultiplier, 0, 0}, ForceMode::Acceleration);
    }
    return;
  }
  rb->setAngularDrag(wheelieDragNormal);
  if (p >= AngleLimit) return;
  float side = 0.5f * lateralIntensidade * std::sin(t * lateralFrequencia);
  if (wheelieInput && accel > 0) {
    float a = accel * ds.WheelieMultiplier;
    rb->addRelativeTorque({-a * (5 + 0.6f * molejoIntensidade * std::sin(t * molejoFrequencia)), 0,
                           -a * steer * side},
                          ForceMode::Acceleration);
  }
  if (isOnWheelie) {
    rb->addRelativeTorque({0, steer * ds.wheelieAngularMultiplier, steer * steer * side},
                          ForceMode::Acceleration);
    if (accel < 0)
      rb->addRelativeTorque({-5 * accel * ds.WheelieBrakeForce, 0, 0}, ForceMode::Acceleration);
  }
}

void MotoController::stoppieTorques() {
  auto& ds = dsCONFIG;
  float accel = customAccelerationAxis;
  if (!(pitchOf(transform().rotation()) < AngleLimitStoppie)) return;
  if (stoppieInput && deltaAngularVelocity < kStoppieSpin) {
    rb->setAngularDrag(ds.StoppieDrag);
    rb->addRelativeTorque({5 * accel * ds.StoppieMultiplier, 0, 0}, ForceMode::Acceleration);
    if (isOnStoppie) rb->setConstraints(RigidbodyConstraints::FreezeRotationY);
  } else {
    rb->setAngularDrag(2);
    if (!isOnStoppie) rb->setConstraints(RigidbodyConstraints::None);
  }
  if (isOnStoppie) {
    rb->addRelativeTorque({0, customSteerAxis * ds.StoppieAngularMultiplier, 0},
                          ForceMode::Acceleration);
    if (accel < 0)
      rb->addRelativeTorque({-5 * accel * ds.StoppieBrakeForce, 0, 0}, ForceMode::VelocityChange);
  }
}

// ---- frame ----

void MotoController::onFrame() {
  if (isOwner()) ownerFrame();
}

void MotoController::ownerFrame() {
  float dt = float(world().deltaTime());
  auto& geo = motoGeometry;
  Vec3 rootDown = transform().rotation() * Vec3{0, -1, 0};
  Vec3 front = geo.fVisualWheel->transform().position();
  Vec3 rear = geo.rVisualWheel->transform().position();
  // 1. Wheelie: the front wheel is off the ground, the rear on it.
  bool f = physics_->raycast(front, rootDown, kWheelieRay).has_value();
  bool r = physics_->raycast(rear, kWorldDown, kWheelieRay).has_value();
  isOnWheelie = !f && r;
  // 2., 3. The rider moves back at the very start of a wheelie.
  float c = pitchOf(transform().rotation());
  float raw = rawCustomAccelerationAxis.value();
  if (!offsetApplied && wheelieInput && 0 < c && c < offsetThresholdAngle && raw > 0) {
    offsetApplied = true;
    wheelieTargetPos = riderOriginalLocalPos - Vec3{0, 0, wheelieOffsetZ};
  } else if (offsetApplied && c >= offsetThresholdAngle) {
    wheelieTargetPos = riderOriginalLocalPos;
  } else if (c < resetThresholdAngle) {
    offsetApplied = false;
    wheelieTargetPos = riderOriginalLocalPos;
  }
  // 4. The manual gear.
  Marcha = manualGearShift->MarchaAtual;
  // 5. The rear visual wheel shows the physics wheel's spin.
  geo.rVisualWheel->transform().setRotation(geo.rPhysicsWheel->transform().rotation());
  // 9. Stoppie: the rear wheel is off the ground, the front on it. It reads nothing the lean
  // passes write, so it runs before them.
  bool r2 = physics_->raycast(rear, rootDown, kWheelieRay).has_value();
  bool f2 = physics_->raycast(front, kWorldDown, kWheelieRay).has_value();
  isOnStoppie = !r2 && f2;
  // Last, the rider's lean: only these steps need its IK, so a rider without one misses nothing
  // else.
  MotoProceduralIKHandler& ik = *dsMPIKH;
  // 6., 7. Rider lean, first pass.
  float k = isOnWheelie ? 1.0f : 0.1f;
  float fwd = ik.leanFowardAngle.value();
  (void)ik.leanFowardAngle.set(fwd + 5 * dt * (angleOnWheelie * k - fwd));
  float side = ik.leanSidewaysAngle.value();
  if (isOnWheelie) {
    if (customSteerAxis < 0) lastLeft = true;
    if (customSteerAxis > 0) lastLeft = false;
    (void)ik.leanSidewaysAngle.set(side + 1.5f * dt * ((lastLeft ? 99.0f : -99.0f) - side));
  } else {
    (void)ik.leanSidewaysAngle.set(side + 2.5f * dt * (40 * customSteerAxis - side));
  }
  // 8.
  (void)ik.isOnWheelie.set(isOnWheelie);
  // 10., 11. Rider lean, second pass.
  fwd = ik.leanFowardAngle.value();
  (void)ik.leanFowardAngle.set(fwd + 5 * dt * ((isOnWheelie ? 50.0f : 5.0f) - fwd));
  side = ik.leanSidewaysAngle.value();
  if (isOnStoppie) {
    if (customSteerAxis < 0) lastLeft = true;
    if (customSteerAxis > 0) lastLeft = false;
    (void)ik.leanSidewaysAngle.set(side + 2.5f * dt * ((lastLeft ? 35.0f : -35.0f) - side));
  } else {
    (void)ik.leanSidewaysAngle.set(side + 2.5f * dt * (40 * customSteerAxis - side));
  }
}

void MotoController::onAfterFrame() {
  if (!riderTransform) return;
  float dt = float(world().deltaTime());
  riderTransform->setLocalPosition(
      lerp(riderTransform->localPosition(), wheelieTargetPos, clamp01(wheelieMoveSpeed * dt)));
}

}  // namespace motorua
