#pragma once
// The bike's front fork and rear swing arm as sprung joints. The owner's physics moves them and
// publishes how far each is from rest at every network tick; every other copy poses its fork
// and swing arm from those two values every frame.

#include "bike/MotoController.h"
#include "platform/net/NetworkBehaviour.h"
#include "platform/net/NetworkManager.h"
#include "platform/physics/ConfigurableJoint.h"

namespace motorua {

class MotoSuspensionManager : public NetworkBehaviour {
 public:
  bool enable = false;                  // sprung joints and visual details; false locks the joints
  Ref<GameObject> fSuspension;          // fork slider; its joint's y axis is the travel
  Ref<GameObject> rSuspension;          // swing arm; its joint's x axis is the pivot
  float frontSpring = 0;                // fork drive spring (N/m)
  float frontDamper = 0;                // fork drive damper (N s/m)
  float rearSpring = 0;                 // swing-arm drive spring (N m/rad)
  float rearDamper = 0;                 // swing-arm drive damper (N m s/rad)
  Ref<GameObject> frontSuspensionMesh;  // optional fork model that follows the handlebar
  Ref<GameObject> spring;               // optional rear shock spring model
  Vec3 fSuspensionDirection{0, 1, 0};   // direction a remote copy offsets its fork along

  Ref<MotoController> motoController;
  Vec3 fSuspensionInitialPos;       // the fork's rest local position
  Quat rSuspensionAngleInitialRot;  // the swing arm's rest local rotation
  Vec3 initialSpringScale;          // the spring model's rest local scale
  JointDrive fDrive{0, 0, 0, false}, rDrive{0, 0, 0, false};
  SoftJointLimit fLimit;
  SoftJointLimitSpring fSpring;
  TickSubscription t;

  // Replicated, in this order: they pose the other copies only, so go to half a millimetre and
  // 0.05°.
  NetVar<float> fSuspensionElevation{this, 0.0f, NetStep{0.0005f}};  // m of the fork from rest
  NetVar<float> rSuspensionAngle{this, 0.0f,
                                 NetStep{0.05f}};  // degrees of the swing arm, 0 ... 180

  /// The network-tick handler: the owner publishes its fork and swing-arm offsets.
  void tick();

  void reflect(Reflector& r) override;
  void onStart() override;
  void onFrame() override;
  void onDestroy() override;

 private:
  // The last finite values received, which remote copies show.
  float shownElevation_ = 0;
  float shownAngle_ = 0;
};

}  // namespace motorua
