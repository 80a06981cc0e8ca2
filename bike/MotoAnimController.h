#pragma once
// The rider on every copy of a bike: publishes the bike's forward speed, blends the left foot
// between the peg and the ground, hides the rider while thrown off and brings it back.

#include "bike/CrashState.h"
#include "platform/anim/Animator.h"
#include "platform/anim/Rig.h"
#include "platform/core/GameObject.h"
#include "platform/net/NetworkBehaviour.h"
#include "platform/physics/CapsuleCollider.h"

namespace motorua {

class Input;
class MotoController;

class MotoAnimController : public NetworkBehaviour {
 public:
  // Replicated.
  // m/s along the bike's forward axis, negative backwards; sent to the cm/s.
  NetVar<float> speed{this, 0.0f, NetStep{0.01f}};

  // Set in content.
  Ref<GameObject> hipIK;              // carries the hip constraint; its parent carries the rig
  Ref<GameObject> chestIK, headIK;    // carry the chest and head constraints
  Ref<GameObject> leftFootIK;         // carries the left foot's constraint onto the peg
  Ref<GameObject> leftFootIdleIK;     // carries the left foot's constraint down to the ground
  Ref<GameObject> characterGeometry;  // the rider's visible body
  Ref<GameObject> helmet;             // optional
  Ref<GameObject> externalCharacter;  // optional: shown instead when the rider starts off the bike
  bool disable = false;               // set while a trick pose holds the limbs

  // Found at creation.
  Ref<MotoController> Controladordamoto;
  Ref<CrashState> MotoStatus;
  Ref<Animator> anim;
  Ref<Rig> rig;
  Ref<TwoBoneIKConstraint> leftFoot, leftFootIdle;
  bool onOffBike = false;

  /// Brings the thrown-off rider back; only the owner's copy may clear the crash flag.
  void Respawn();

  void reflect(Reflector& r) override;
  void onCreate() override;
  void onFrame() override;

 private:
  void showRider(bool on);
  void setCapsule(bool on);

  Ref<CapsuleCollider> capsule_;
  Input* input_ = nullptr;
  bool ready_ = false;  // every required reference was found
};

}  // namespace motorua
