#pragma once
// The rewarded ad: one loaded per device run by the first instance to start, never reloaded.
// The reward goes out only through OnUserEarnedReward, raised when the user has watched the ad
// long enough; closing it early earns nothing.

#include <memory>
#include <optional>
#include <string>

#include "ads/AdSceneEvents.h"

namespace motorua {

class Rewarded : public Component, public AdSceneEvents {
 public:
  std::string _adUnitId;  // "" takes the configured rewarded unit
  BoundEvent<AdError> OnAdFailedToLoad;
  BoundEvent<Reward> OnUserEarnedReward;  // the amount, for bindings that take an argument

  struct Shared {
    std::shared_ptr<RewardedAd> ad;  // _rewardedAd
    bool loaded = false;             // an instance has started in this World
  };
  static Shared& shared(World& world);

  void LoadRewardedAd();
  bool ShowRewardedAd();
  void ShowRewardedAdVoid();

  void reflect(Reflector& r) override;
  void onStart() override;

 private:
  void onLoaded(std::shared_ptr<RewardedAd> ad, std::optional<AdError> error);
};

}  // namespace motorua
