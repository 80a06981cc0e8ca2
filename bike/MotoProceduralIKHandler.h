#pragma once
// The rider's procedural pose on every copy of a bike, on top of the animation: tilts the rider
// forward on a wheelie and sideways with the lean, slides it back along the bike, swings the
// chest target with the lean and weights the chest, hip and head constraints by speed. The
// bike's frame step is the only writer of the lean angles and the wheelie flag; the owner's
// copy publishes the rest, and every other copy poses from the published values.

#include "platform/anim/Rig.h"
#include "platform/core/Transform.h"
#include "platform/math/Vec.h"
#include "platform/net/NetworkBehaviour.h"

namespace motorua {

class MotoController;
class MotoAnimController;

class MotoProceduralIKHandler : public NetworkBehaviour {
 public:
  // Replicated, in this order.
  // The angles pose the other copies' riders only: sent to 0.05°.
  NetVar<float> leanFowardAngle{this, 0.0f, NetStep{0.05f}};    // degrees, forward lean
  NetVar<float> leanSidewaysAngle{this, 0.0f, NetStep{0.05f}};  // degrees, side lean
  NetVar<bool> isOnWheelie{this, false};
  NetVar<Vec3> impactDirectionNV{this, Vec3{0, 0, 1}};
  NetVar<float> turnAngleXNV{this, 0.0f, NetStep{0.05f}};  // degrees, the bike's pitch
  NetVar<float> stuntModeBodyNV{this, 0.0f};
  NetVar<float> wheelieFactorNV{this, 0.0f};

  // Tuning.
  Vec2 chestIKRange;                   // (min, max) of the chest constraint's weight
  Vec2 headIKRange;                    // (min, max) of the head constraint's weight
  Vec2 hipIKRange;                     // kept for the rig's authors; the hip weight stays 0
  Vec2 MaxMin;                         // m the rider slides back: x on a wheelie, y otherwise
  Vec3 rotationOffset;                 // x: the rider's pitch (degrees) off a wheelie
  float wheelieForwardLeanMul = 1.5f;  // factor of the forward lean on a wheelie

  // Found at creation.
  Ref<MotoController> motoController;
  Ref<MotoAnimController> motoAnimController;
  Ref<TwoBoneIKConstraint> chestRange;
  Ref<MultiParentConstraint> hipRange;
  Ref<MultiAimConstraint> headRange;
  Ref<Transform> chestIKTarget;
  Vec3 chestOffset;                 // the chest target's local position at creation
  float initialChestRotationX = 0;  // its world pitch at creation, degrees

  // Runtime.
  float turnAngleX = 0;     // owner: the bike's signed pitch, -180 ... 180 degrees
  float stuntModeBody = 0;  // blend of the chest target's rotation; nothing sets it
  float wheelieFactor = 0;  // chest target's lift; nothing sets it
  Vec3 impactDirection{0, 0, 1};

  void reflect(Reflector& r) override;
  void onCreate() override;
  void onFrame() override;

 private:
  bool ready_ = false;  // the three constraints and the chest target were found
};

}  // namespace motorua
