#pragma once
// One trick pose of the bike's rider, on its own child of the bike root: while its object is
// active it turns the bike's wheelie angle into a blend from 0 to 1, and while that is above 0
// it takes the rider's limbs over from the riding animation and the procedural pose, moving
// their inverse-kinematics targets to the trick's markers, with feet that may stay on the
// ground, rhythmic swings, open hands and a handlebar turned by the trick.

#include <string>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/net/NetworkBehaviour.h"

namespace motorua {

class HandController;
class MotoAnimController;
class MotoController;
class MotoProceduralIKHandler;
class MotoStatus;
class MultiParentConstraint;
class TwoBoneIKConstraint;

struct Limb {
  Ref<GameObject> limbToMove;  // the inverse-kinematics target the trick moves
  Ref<GameObject> moveTo;      // the trick's marker for it
  Ref<Transform> parent;       // its parent during the trick
  Ref<Transform> firstParent;  // its riding parent, captured
  Vec3 firstPosition;          // its riding local position, captured
  Vec3 firstRotation;          // its riding local rotation, Euler degrees in 0 ... 360, captured
  Ref<HandController> hand;    // optional: opened while posing
  Ref<TwoBoneIKConstraint> tIk;
  Ref<MultiParentConstraint> mIk;
  bool willTouchGround = false;  // the limb stays on the ground while posing

  void reflect(Reflector& r);
};

struct ProceduralLimbAnim {
  int limbIndex = 0;      // into `limbs`
  std::string tipo;       // "pulo" (bounce) or "balanco" (swing)
  float intensidade = 0;  // amplitude, m
  float frequencia = 0;   // radians per second
  Vec3 eixo;              // direction, in the marker's parent space
  float offset = 0;       // phase, radians

  void reflect(Reflector& r);
};

class Trick : public NetworkBehaviour {
 public:
  enum class Mode { WheelieAngle = 0, AfterValue = 1 };

  // Tuning.
  Mode mode = Mode::WheelieAngle;
  float start = 0;  // degrees of wheelie where the trick begins
  float end = 0;    // degrees of full blend (WheelieAngle mode)
  std::vector<Limb> limbs;
  std::vector<ProceduralLimbAnim> proceduralAnims;
  bool willDisableHandles = false;
  float handleRotationWhenDisabled = 0;  // degrees of handlebar at full blend

  // Runtime state.
  float progress = 0;
  bool onTrick = false;  // the trick holds the limbs
  bool last = false;     // progress was above 0 on the previous frame
  std::vector<Vec3> origMoveToPos;

  Ref<MotoController> mt;
  Ref<MotoStatus> ms;
  Ref<MotoAnimController> mAnim;
  Ref<MotoProceduralIKHandler> mIK;

  void StartAnimation();
  void StopAnimation();

  void reflect(Reflector& r) override;
  void onCreate() override;
  void onFrame() override;
  void onAfterFrame() override;
  void onDisable() override;

 private:
  void findAndCapture();
  float blend(float angle, float dt) const;
};

}  // namespace motorua
