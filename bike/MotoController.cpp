#include "bike/MotoController.h"

#include <cmath>
#include <iterator>
#include <optional>
#include <span>

#include "platform/core/World.h"
#include "platform/math/Scalar.h"

namespace motorua {

namespace {

const Vec3 kWorldDown{0, -1, 0};
constexpr float kWheelieRay = 0.8f;     // m, the wheelie and stoppie rays
constexpr float kGroundedWheel = 0.5f;  // m, a wheel closer than this to the ground grips
constexpr float kAirborneRay = 1.5f;    // m, ground-ray length beyond which the bike flies

// The local player's bike of one World.
struct LocalBike : WorldSystem {
  explicit LocalBike(World&) {}
  Ref<MotoController> owner;
};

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

void MotoController::reflect(Reflector& r) {
  r.field("engineSettings", engineSettings);
  r.field("airTimeSettings", airTimeSettings);
  r.field("dsCONFIG", dsCONFIG);
  r.field("motoGeometry", motoGeometry);
  r.field("wheelFrictionSettings", wheelFrictionSettings);
  // These four are read from the controller's own level: their fields keep their names there.
  steering.reflect(r);
  body.reflect(r);
  wheelie.reflect(r);
  rider.reflect(r);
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

// ---- helpers and small operations ----

Ref<MotoController> MotoController::Owner(World& world) {
  return world.systemOrAdd<LocalBike>().owner;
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
  // Texts come from other players: a line break or other control in them would show as a line
  // of its own, seemingly someone else's, so each becomes a blank.
  auto append = [](std::string& line, std::string_view text) {
    for (char c : text) line += static_cast<unsigned char>(c) < 0x20 || c == 0x7F ? ' ' : c;
  };
  std::string line;
  append(line, playerName.value().view());
  line += ": ";
  append(line, current.view());
  console->MessageAppend(line);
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
  auto& geo = motoGeometry;

  // The chat panel and its handler.
  console = world().findObjectOfType<ChatPanel>();
  message.onValueChanged.add([this](const FixedString512& p, const FixedString512& c) {
    world().guarded("MotoController.AddToConsole", this, [&] { AddToConsole(p, c); });
  });
  // The chase camera follows the local bike.
  if (isOwner()) {
    Ref<GameObject> camera = world().findWithTag("MainCamera");
    Ref<ChaseCamera> chase = camera->getComponent<ChaseCamera>();
    chase->target = &transform();
  }
  // Bodies and joints; the wheels spin far faster than the engine's usual cap.
  rb = gameObject().getComponent<Rigidbody>();
  rb->setMaxAngularVelocity(kInfinity);
  world().app().setTargetFrameRate(60);
  fWheelRb = &bodyOf(geo.fPhysicsWheel);
  fWheelRb->setMaxAngularVelocity(kInfinity);
  if (geo.hasSecondWheel()) {
    secondaryFWheelRb = &bodyOf(geo.secondaryFPhysicsWheel);
    secondaryFWheelRb->setMaxAngularVelocity(kInfinity);
  }
  if (rider.riderTransform) {
    riderOriginalLocalPos = rider.riderTransform->localPosition();
    wheelieTargetPos = riderOriginalLocalPos;
  }
  rWheelRb = &bodyOf(geo.rPhysicsWheel);
  rWheelRb->setMaxAngularVelocity(kInfinity);
  fPhysicsWheelConfigJoint = &jointOf(geo.fPhysicsWheel);
  if (geo.hasSecondWheel())
    secondaryFPhysicsWheelConfigJoint = &jointOf(geo.secondaryFPhysicsWheel);
  rPhysicsWheelConfigJoint = &jointOf(geo.rPhysicsWheel);
  // The wheels never collide with the hull they hang from.
  hull_ = gameObject().getComponent<BoxCollider>();
  physics_->ignoreCollision(sphereOf(geo.rPhysicsWheel), *hull_);
  physics_->ignoreCollision(sphereOf(geo.fPhysicsWheel), *hull_);
  // The owner publishes the player's name; every other copy shows it on a plate.
  if (isOwner()) {
    playerName.set(FixedString32(world().prefs().getString("playername", "Guest")));
  } else {
    auto plate = world().instantiate(NamePlatePrefab);
    if (!plate) throw MissingReference("NamePlatePrefab: " + plate.error());
    NamePlate = *plate;
    NamePlate->transform().setParent(&transform(), true);
    plateLabel_ = NamePlate->child(0).child(0).getComponent<Text>();
  }
  if (isOwner()) world().systemOrAdd<LocalBike>().owner = this;
  // The rider's IK.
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
  // The front wheel's picture turns with the rear wheel's spin, on every copy.
  spin(motoGeometry.fVisualWheel->transform().child(0), deltaAngularVelocity * kRadToDeg * dt,
       Vec3::right());
  if (!isOwner()) {
    if (plateLabel_ && plateLabel_->text != playerName.value().view())
      plateLabel_->text = playerName.value().view();
    return;
  }
  float raw = rawCustomAccelerationAxis.value();
  float steer = customSteerAxis;
  turnPedals(raw, dt);
  steerFrontWheels(steer);
  float u = GetSpeed();
  showSpeed();
  // Read before the gearbox: the shift under throttle uses the previous step's gear ratio.
  Vec3 com = driveCentreOfMass(raw, steer);
  if (manualGearShift->TransmissãoManual)
    manualGearbox(u, raw, dt);
  else
    automaticGearbox(u, raw, dt);
  steerHandlebar(u, steer);
  swingHandlebar(steer, dt);
  poseSecondWheel(u, steer);
  writeFriction();
  // The ground below each wheel and below the bike, asked at once: nothing moves in between.
  bool second = motoGeometry.hasSecondWheel();
  const RayQuery rays[] = {
      {fWheelRb->transform().position(), kWorldDown, kGroundedWheel},
      {rWheelRb->transform().position(), kWorldDown, kGroundedWheel},
      {transform().position() + Vec3::up(), kWorldDown},
      {second ? secondaryFWheelRb->transform().position() : Vec3::zero(), kWorldDown,
       kGroundedWheel},
  };
  std::optional<RaycastHit> hits[std::size(rays)];
  physics_->raycasts(std::span(rays, second ? 4 : 3), hits);
  dampSideways(*fWheelRb, wheelFrictionSettings.fFriction, hits[0]);
  dampSideways(*rWheelRb, wheelFrictionSettings.rFriction, hits[1]);
  if (second) dampSideways(*secondaryFWheelRb, wheelFrictionSettings.fFriction, hits[3]);
  readGround(raw, hits[2]);
  applyLean(u, dt);
  wheelieTorques();
  // Outside the wheelie hold the centre of mass goes back to rest. It only matters to the
  // simulation that follows, so it is written once.
  if (!manterGrau) com = body.centerOfMassOffset;
  if (!(rb->centerOfMass() == com)) rb->setCenterOfMass(com);
  readRearWheelSpin();
  stoppieTorques();
}

void MotoController::turnPedals(float raw, float dt) {
  auto& geo = motoGeometry;
  if (raw > 0 && geo.Pedals)
    spin(geo.Pedals->transform(), deltaAngularVelocity * kRadToDeg * geo.pedalSpeed * dt,
         -Vec3::right());
}

void MotoController::steerFrontWheels(float steer) {
  auto& geo = motoGeometry;
  // The handlebar is posed later in the step: the wheel takes the previous step's pose.
  geo.fPhysicsWheel->transform().setRotation(geo.handles->transform().rotation());
  fPhysicsWheelConfigJoint->setAxis(Vec3::right());
  if (geo.hasSecondWheel()) {
    Vec3 e = transform().eulerAngles();
    float a = steer * steering.steerAngle.evaluate(rb->velocity().length());
    geo.secondaryFPhysicsWheel->transform().setRotation(Quat::euler(e.x, e.y + a, 0));
    secondaryFPhysicsWheelConfigJoint->setAxis(Vec3::right());
  }
}

void MotoController::showSpeed() {
  if (!painel) return;
  // Short enough for the string's own buffer: no allocation.
  std::string text = speedometerText(double(rb->velocity().length()) * 3.6);
  if (painel->text != text) painel->text = text;
}

Vec3 MotoController::driveCentreOfMass(float raw, float steer) const {
  if (stuntMode) return hull_->center();
  // Forward under throttle going straight, so that the front stays down.
  float dz = raw > 0 && steer == 0 ? 1 - 0.5f * engineSettings.gearRatio : 0;
  return body.centerOfMassOffset + Vec3{0, 0, dz};
}

void MotoController::steerHandlebar(float u, float steer) {
  if (disableHandles) return;
  float a = steer * steering.steerAngle.evaluate(u);
  motoGeometry.handles->transform().setLocalRotation(
      Quat::angleAxis(isOnWheelie ? -a : a, steering.RotationAxis));
}

void MotoController::swingHandlebar(float steer, float dt) {
  // On a wheelie without steering to the right the handlebar swings out to the rider's side,
  // even while a trick holds it; a running trick stops the swing.
  if (!isOnWheelie || Trick1->activeInHierarchy()) return;
  if (steer > 0) {
    timeRepeat = 0;
    return;
  }
  if (timeRepeat <= 1) timeRepeat += dt;
  float a = 34 * timeRepeat;
  if (dsMPIKH->leanSidewaysAngle.value() < 0) a = -a;
  motoGeometry.handles->transform().setLocalRotation(Quat::angleAxis(a, steering.RotationAxis));
}

void MotoController::poseSecondWheel(float u, float steer) {
  auto& geo = motoGeometry;
  if (!geo.hasSecondWheel()) return;
  Transform& visual = geo.secondaryFVisualWheel->transform();
  visual.setPosition(geo.secondaryFPhysicsWheel->transform().position());
  float tilt = steer * -steering.axisAngle;
  visual.setRotation(Quat::euler(steering.xQuat * tilt, steer * steering.steerAngle.evaluate(u),
                                 steering.zQuat * tilt));
  visual.child(0).setLocalRotation(geo.rPhysicsWheel->transform().rotation());
}

void MotoController::writeFriction() {
  auto& wf = wheelFrictionSettings;
  PhysicMaterial& front = materialOf(wf.fPhysicMaterial, "wheelFrictionSettings.fPhysicMaterial");
  PhysicMaterial& rear = materialOf(wf.rPhysicMaterial, "wheelFrictionSettings.rPhysicMaterial");
  front.staticFriction = wf.fFriction.x;
  front.dynamicFriction = wf.fFriction.y;
  rear.staticFriction = wf.rFriction.x;
  rear.dynamicFriction = wf.rFriction.y;
}

void MotoController::dampSideways(Rigidbody& wheel, Vec2 friction,
                                  const std::optional<RaycastHit>& hit) {
  // A wheel on the ground loses part of its sideways slide. The ray goes no farther than that
  // ground could be: a longer one gives the same answer at more cost.
  if (!hit || !(hit->distance < kGroundedWheel)) return;
  Transform& t = wheel.transform();
  Vec3 local = t.inverseTransformDirection(wheel.velocity());
  local.x *= clamp01(1 / (friction.x + friction.y));
  wheel.setVelocity(t.transformDirection(local));
}

void MotoController::readGround(float raw, const std::optional<RaycastHit>& hit) {
  // A miss (nothing below) keeps both flags.
  if (!hit) return;
  isAirborne = hit->distance > kAirborneRay;
  if (hit->distance > airTimeSettings.heightThreshold && airTimeSettings.freestyle) {
    stuntMode = true;
    airRotation(raw);
  } else {
    stuntMode = false;
  }
}

void MotoController::applyLean(float u, float dt) {
  // The lean grows with speed up to 10 m/s. The bike is rolled kinematically, not by the tyres.
  turnLeanAmount = std::min(0.1f * u, 1.0f) * -body.leanCurve.evaluate(customLeanAxis.value());
  float roll = turnLeanAmount + GroundConformity(body.groundConformity);
  Vec3 e = transform().eulerAngles();
  if (!airTimeSettings.freestyle) {
    transform().setRotation(Quat::euler(e.x, e.y, roll));
  } else if (!stuntMode) {
    float snap = airTimeSettings.groundSnapSensitivity;
    Quat target = isAirborne ? Quat::euler(0, e.y, roll) : Quat::euler(e.x, e.y, roll);
    float factor = clamp01(isAirborne ? dt * snap : 10 * dt * snap);
    transform().setRotation(nlerp(transform().rotation(), target, factor));
  }
}

void MotoController::readRearWheelSpin() {
  deltaAngularVelocity = motoGeometry.rPhysicsWheel->transform()
                             .inverseTransformDirection(rWheelRb->angularVelocity())
                             .x;
}

// ---- frame ----

void MotoController::onFrame() {
  if (!isOwner()) return;
  isOnWheelie = onOneWheel(motoGeometry.fVisualWheel, motoGeometry.rVisualWheel);
  moveRiderTarget();
  Marcha = manualGearShift->MarchaAtual;
  // The rear visual wheel shows the physics wheel's spin.
  motoGeometry.rVisualWheel->transform().setRotation(
      motoGeometry.rPhysicsWheel->transform().rotation());
  isOnStoppie = onOneWheel(motoGeometry.rVisualWheel, motoGeometry.fVisualWheel);
  // Last: only the rider's lean needs its IK, so a rider without one misses nothing else.
  leanRider(float(world().deltaTime()));
}

bool MotoController::onOneWheel(const Ref<GameObject>& lifted, const Ref<GameObject>& grounded) {
  // The lifted wheel finds no ground below the bike, the other finds it right below itself.
  Vec3 rootDown = transform().rotation() * Vec3{0, -1, 0};
  bool up = !physics_->raycast(lifted->transform().position(), rootDown, kWheelieRay);
  return up && physics_->raycast(grounded->transform().position(), kWorldDown, kWheelieRay);
}

void MotoController::moveRiderTarget() {
  // The rider moves back at the very start of a wheelie, and may again once the nose is down.
  float c = pitchOf(transform().rotation());
  float raw = rawCustomAccelerationAxis.value();
  if (!offsetApplied && wheelieInput && 0 < c && c < rider.offsetThresholdAngle && raw > 0) {
    offsetApplied = true;
    wheelieTargetPos = riderOriginalLocalPos - Vec3{0, 0, rider.wheelieOffsetZ};
  } else if (offsetApplied && c >= rider.offsetThresholdAngle) {
    wheelieTargetPos = riderOriginalLocalPos;
  } else if (c < rider.resetThresholdAngle) {
    offsetApplied = false;
    wheelieTargetPos = riderOriginalLocalPos;
  }
}

void MotoController::leanRider(float dt) {
  // Two passes each for the forward and the side lean; each reads what the one before wrote.
  MotoProceduralIKHandler& ik = *dsMPIKH;
  float k = isOnWheelie ? 1.0f : 0.1f;
  float fwd = ik.leanFowardAngle.value();
  ik.leanFowardAngle.set(fwd + 5 * dt * (rider.angleOnWheelie * k - fwd));
  float side = ik.leanSidewaysAngle.value();
  if (isOnWheelie) {
    if (customSteerAxis < 0) lastLeft = true;
    if (customSteerAxis > 0) lastLeft = false;
    ik.leanSidewaysAngle.set(side + 1.5f * dt * ((lastLeft ? 99.0f : -99.0f) - side));
  } else {
    ik.leanSidewaysAngle.set(side + 2.5f * dt * (40 * customSteerAxis - side));
  }
  ik.isOnWheelie.set(isOnWheelie);
  fwd = ik.leanFowardAngle.value();
  ik.leanFowardAngle.set(fwd + 5 * dt * ((isOnWheelie ? 50.0f : 5.0f) - fwd));
  side = ik.leanSidewaysAngle.value();
  if (isOnStoppie) {
    if (customSteerAxis < 0) lastLeft = true;
    if (customSteerAxis > 0) lastLeft = false;
    ik.leanSidewaysAngle.set(side + 2.5f * dt * ((lastLeft ? 35.0f : -35.0f) - side));
  } else {
    ik.leanSidewaysAngle.set(side + 2.5f * dt * (40 * customSteerAxis - side));
  }
}

void MotoController::onAfterFrame() {
  Transform* t = rider.riderTransform.get();
  if (!t) return;
  float dt = float(world().deltaTime());
  t->setLocalPosition(
      lerp(t->localPosition(), wheelieTargetPos, clamp01(rider.wheelieMoveSpeed * dt)));
}

}  // namespace motorua
