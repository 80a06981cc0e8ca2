#pragma once
// Owner-authoritative sync of a spawned root's position and rotation: the owner sends its pose
// at the network tick when it changed; other copies interpolate toward the latest one and jump
// when it moved too far to blend.

#include <cstdint>

#include "platform/core/Component.h"
#include "platform/math/Quat.h"
#include "platform/math/Vec.h"

namespace motorua {

class NetworkTransform : public Component {
 public:
  float teleportDistance = 5.0f;  // m: a sample farther than this from the shown pose is a jump
  bool interpolate = true;        // blend over one tick; off shows each sample as it arrives

  void reflect(Reflector& r) override {
    r.field("teleportDistance", teleportDistance);
    r.field("interpolate", interpolate);
  }

 private:
  friend class NetworkSystem;
  // Sending side (the owner, or the server relaying).
  bool sent_ = false;
  Vec3 sentPos_;
  Quat sentRot_;
  std::uint16_t sendSeq_ = 0;
  int unchangedTicks_ = 0;  // ticks the pose has kept the sent one's bytes
  // Remote side.
  bool hasSeq_ = false;
  std::uint16_t recvSeq_ = 0;  // of the newest sample taken; older ones are dropped
  bool hasSample_ = false;
  bool relayDue_ = false;  // the server forwards the latest sample at its next tick
  Vec3 samplePos_, fromPos_;
  Quat sampleRot_, fromRot_;
  float blend_ = 1;
};

}  // namespace motorua
