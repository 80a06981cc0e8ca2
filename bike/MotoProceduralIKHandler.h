#pragma once
// The rider's procedural IK on every copy of a bike. The bike's frame step is the only writer
// of the lean angles and the wheelie flag; every copy reads them to pose the rider.

#include "platform/math/Vec.h"
#include "platform/net/NetworkBehaviour.h"

namespace motorua {

class MotoProceduralIKHandler : public NetworkBehaviour {
 public:
  // Replicated, in this order.
  NetVar<float> leanFowardAngle{this, 0.0f};    // degrees, forward lean of the rider
  NetVar<float> leanSidewaysAngle{this, 0.0f};  // degrees, side lean of the rider
  NetVar<bool> isOnWheelie{this, false};
  NetVar<Vec3> impactDirectionNV{this, Vec3{0, 0, 1}};
  NetVar<float> turnAngleXNV{this, 0.0f};
  NetVar<float> stuntModeBodyNV{this, 0.0f};
  NetVar<float> wheelieFactorNV{this, 0.0f};
};

}  // namespace motorua
