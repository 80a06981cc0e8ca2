#include "rider/MotoStatus.h"

#include <algorithm>
#include <cmath>

#include "controls/CameraHolder.h"
#include "controls/MotoCamera.h"
#include "controls/TrocarCamera.h"
#include "platform/core/World.h"
#include "platform/physics/Physics.h"
#include "platform/render/Camera.h"
#include "rider/MotoRagdollJointImitation.h"
#include "rider/TrickState.h"

namespace motorua {

void MotoStatus::reflect(Reflector& r) {
  CrashState::reflect(r);
  r.field("dislodged", dislodged);
  r.field("AngleLimit", AngleLimit);
  r.field("impactThreshold", impactThreshold);
  r.field("angularThreshold", angularThreshold);
  r.field("safeTime", safeTime);
  r.field("ragdollPrefab", ragdollPrefab);
  r.field("bagPrefab", bagPrefab);
  r.field("inactiveColliders", inactiveColliders);
  r.field("Descanso", Descanso);
}

void MotoStatus::onCreate() {
  motoController = gameObject().getComponent<MotoController>();
  rb = gameObject().getComponent<Rigidbody>();
  d = gameObject().getComponent<DeliveryState>();
  prevDislodged = dislodged.value();
}

// Looked up once here, not on the first clean frame: a crash before that frame would otherwise
// find no walk-mode state at all.
void MotoStatus::onStart() {
  lookUpWalkMode();
}

GameObject* MotoStatus::lookUp(std::string_view tag, std::uint64_t& stamp) const {
  if (stamp == world().tagsVersion()) return nullptr;
  stamp = world().tagsVersion();
  return world().findWithTag(tag);
}

void MotoStatus::lookUpWalkMode() {
  if (descerMotoObject) return;
  descerMotoObject = lookUp("DescerDaMoto", walkModeStamp_);
  if (descerMotoObject) descerMoto = descerMotoObject->getComponent<WalkModeState>();
}

bool MotoStatus::riderOnFoot() const {
  const WalkModeState* w = descerMoto.get();
  return w && w->instantiateTPC;
}

void MotoStatus::MotocontrollerToggle(bool) {
  startRoutine(toggleRoutine());
}

// When it fires it applies what the flag says now, so a crash and a recovery close together
// leave the controller as the later edge wants it whichever routine ends last.
Routine MotoStatus::toggleRoutine() {
  co_await waitSeconds(0.25);
  motoController->setEnabled(!dislodged.value());
}

void MotoStatus::onFrame() {
  // 1. Edges. The flag is marked as seen first, so a failing step cannot repeat the edge.
  bool now = dislodged.value();
  if (now != prevDislodged) {
    prevDislodged = now;
    if (now)
      crashEdge();
    else
      recoveryEdge();
  }
  // 2. The nose's angle to the horizon, on every copy.
  Quat rotation = transform().rotation();
  Vec3 forward = rotation * Vec3::forward();
  Vec3 level = Quat::euler(0, rotation.eulerAngles().y, 0) * Vec3::forward();
  float d = std::clamp(dot(forward.normalized(), level.normalized()), -1.0f, 1.0f);
  wheelieAngle = std::acos(d) * 57.29578f;
  // 3. The owner's crash detection.
  if (isOwner() && !dislodged.value()) detect(float(world().deltaTime()));
}

void MotoStatus::detect(float dt) {
  float speed = rb->velocity().length();
  speedToGetoff = speed;
  Quat rotation = transform().rotation();
  // A body held still from outside (photo mode freezes it, a parked bike is kinematic) loses
  // its speed without an impact: the baselines follow it, as during safe time.
  bool held = rb->isKinematic() || rb->constraints() == RigidbodyConstraints::FreezeAll;
  if (safeTime > 0) {
    safeTime -= dt;
    lastSpeed = speed;
    lastV = rotation;
    return;
  }
  if (held) {
    lastSpeed = speed;
    lastV = rotation;
    walkModeKeys();
    return;
  }
  if (wheelieAngle > AngleLimit || std::fabs(lastSpeed - speed) > impactThreshold) {
    dislodged.set(true);
    lastV.reset();
    return;
  }
  lastSpeed = speed;
  if (!lastV) {
    lastV = rotation;
    return;
  }
  // A frame of no time (a paused game) turns nothing; its rate is not a crash.
  if (dt > 0 && angle(*lastV, rotation) / dt > angularThreshold) {
    dislodged.set(true);
    lastV.reset();
    return;
  }
  lastV = rotation;
  walkModeKeys();
}

// On every clean frame of the owner's copy: the keys are found while unset, then the get-off
// prompt runs.
void MotoStatus::walkModeKeys() {
  lookUpWalkMode();
  // A scene without walk mode (a test track) has no keys to show.
  if (!descerMoto) return;
  if (!chaveUIDescerParent) {
    GameObject& keys = *Ref<GameObject>(lookUp("ChaveDescerUI", keysStamp_));
    chaveUIDescerParent = &keys.transform();
    chaveUIDescerChild = keys.findChild("Chave");
    chaveUISubirParent = &keys.transform();
    chaveUISubirChild = keys.findChild("ChaveB");
  }
  ActivateDescerKey();
}

void MotoStatus::ActivateDescerKey() {
  if (speedToGetoff < 1 && !descerMoto->instantiateTPC) {
    delayToShowUI += float(world().deltaTime());
    if (delayToShowUI > 2.5f) chaveUIDescerChild->setActive(true);
  } else {
    chaveUIDescerChild->setActive(false);
    delayToShowUI = 0;
  }
}

void MotoStatus::ActivateSubirKey() {
  chaveUISubirChild->setActive(ActiveSubida);
}

void MotoStatus::DesactivateSubirKey() {
  chaveUISubirChild->setActive(false);
}

void MotoStatus::setWheelColliders(bool on) {
  for (Ref<GameObject>* wheel :
       {&motoController->motoGeometry.fPhysicsWheel, &motoController->motoGeometry.rPhysicsWheel}) {
    try {
      SphereCollider* sphere = (*wheel)->getComponent<SphereCollider>();
      if (!sphere) throw MissingReference((*wheel)->path() + " has no SphereCollider");
      sphere->setEnabled(on);
    } catch (const MissingReference& e) {
      // Reported as the engine would, and the bike is laid down or righted all the same.
      log().info(e.what());
      return;
    }
  }
}

void MotoStatus::retargetCameras(bool crashed) {
  GameObject* canvas = gameObject().findChild("Canvas CAMERA");
  if (!canvas) throw MissingReference(gameObject().path() + " has no child \"Canvas CAMERA\"");
  TrocarCamera& trocar = *Ref<TrocarCamera>(canvas->getComponent<TrocarCamera>());
  if (trocar.isCamera1Active) {
    MotoCamera& chase = *Ref<MotoCamera>(trocar.camera1->gameObject().getComponent<MotoCamera>());
    chase.target = crashed ? &instantiatedRagdoll->child(0).transform() : &rb->transform();
  } else {
    trocar.camera2->gameObject().setActive(!crashed);
  }
}

void MotoStatus::crashEdge() {
  const bool owner = isOwner();
  // 1. Laying the bike down. Freezes held by a wheelie or stoppie would keep it upright.
  step("MotoStatus.layDown", [&] {
    if (owner) motoController->LiberarGrau();
    if (inactiveColliders && owner) {
      setWheelColliders(false);
      inactiveColliders->setActive(true);
      motoController->setEnabled(false);
    } else {
      MotocontrollerToggle(false);
    }
  });
  // 2. Fallen, the bike turns about its hull.
  if (owner)
    step("MotoStatus.centerOfMass", [&] {
      BoxCollider& hull =
          *Ref<BoxCollider>(motoController->gameObject().getComponent<BoxCollider>());
      motoController->rb->setCenterOfMass(hull.center());
    });
  // 3. The ragdoll, on every copy: each device shows its own of every thrown rider.
  const bool onFoot = riderOnFoot();
  if (!onFoot)
    step("MotoStatus.ragdoll", [&] {
      if (instantiatedRagdoll) world().destroy(*instantiatedRagdoll);
      Transform& bike = motoController->transform();
      auto made = world().instantiate(ragdollPrefab, bike.position(), bike.rotation());
      if (!made) throw MissingReference("ragdollPrefab: " + made.error());
      instantiatedRagdoll = made.value();
      auto* imitation = instantiatedRagdoll->getComponent<MotoRagdollJointImitation>();
      if (!imitation) throw MissingReference("the ragdoll has no MotoRagdollJointImitation");
      imitation->OwnerClientId = ownerClientId();
    });
  // 4. A carried package falls off as a loose bag, moving as the bike moved.
  if (d && d->isOnDelivery.value())
    step("MotoStatus.bag", [&] {
      GameObject& bag = *d->bag;
      bag.setActive(false);
      if (InstantiatedBag) world().destroy(*InstantiatedBag);
      Transform& at = bag.transform();
      auto made = world().instantiate(bagPrefab, at.position(), at.rotation());
      if (!made) throw MissingReference("bagPrefab: " + made.error());
      InstantiatedBag = made.value();
      if (auto* body = InstantiatedBag->getComponent<Rigidbody>())
        body->setVelocity(rb->velocity());
    });
  // 5. The owner's cameras follow the ragdoll.
  if (owner && !onFoot)
    step("MotoStatus.cameras", [&] {
      CameraHolder& holder = *Ref<CameraHolder>(instantiatedRagdoll->getComponent<CameraHolder>());
      holder.camera->setActive(true);
      retargetCameras(true);
    });
  // 6. The running trick ends.
  if (owner) {
    try {
      if (TrickState* tricks = gameObject().getComponentInChildren<TrickState>())
        tricks->Active.set(-1);
    } catch (const std::exception&) {
      // A trick that cannot end now ends with its own next change.
    }
  }
}

void MotoStatus::recoveryEdge() {
  // 1. Righting the bike.
  step("MotoStatus.rightUp", [&] {
    if (inactiveColliders) {
      setWheelColliders(true);
      inactiveColliders->setActive(false);
      motoController->setEnabled(true);
    } else {
      MotocontrollerToggle(true);
    }
  });
  // 2. Riding, the bike turns about its usual centre again.
  step("MotoStatus.centerOfMass",
       [&] { motoController->rb->setCenterOfMass(motoController->body.centerOfMassOffset); });
  // 3. and 4. The ragdoll goes; five seconds pass before anything is tested.
  if (instantiatedRagdoll) world().destroy(*instantiatedRagdoll);
  instantiatedRagdoll.reset();
  safeTime = 5;
  lastSpeed = 0;
  lastV.reset();
  // 5. A dropped bag goes even when the delivery ended meanwhile; the package is back on the
  // bike if the delivery goes on.
  if (d && d->isOnDelivery.value() && d->bag) d->bag->setActive(true);
  if (InstantiatedBag) world().destroy(*InstantiatedBag);
  InstantiatedBag.reset();
  // 6. The owner's cameras come back to the bike.
  if (isOwner()) step("MotoStatus.cameras", [&] { retargetCameras(false); });
}

// What a crash made belongs to this bike and goes with it.
void MotoStatus::onDestroy() {
  if (instantiatedRagdoll) world().destroy(*instantiatedRagdoll);
  if (InstantiatedBag) world().destroy(*InstantiatedBag);
}

}  // namespace motorua
