#pragma once
// A fall counter beside the rewarded ad: it wraps to 0 when it reaches its limit.

#include "ads/Rewarded.h"

namespace motorua {

class RagdollAd : public Component {
 public:
  int amountFall = 0;
  int Limit = 3;
  Ref<Rewarded> r;  // the rewarded ad on the same object

  void reflect(Reflector& rf) override {
    rf.field("amountFall", amountFall);
    rf.field("Limit", Limit);
  }
  void onStart() override;
  void onFrame() override;
};

}  // namespace motorua
