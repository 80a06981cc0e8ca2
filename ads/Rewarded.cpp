/*
 * Shares one rewarded ad between the instances of a World and pays its reward to the instance that
 * showed it, which need not be the one that loaded it. The first start loads, onLoaded fills the
 * slot and forwards the ad's events, and ShowRewardedAd attaches the reward callback to that
 * single showing.
 */
#include "ads/Rewarded.h"

#include "platform/core/World.h"

namespace motorua {

namespace {
struct RewardedSlot : WorldSystem {
  explicit RewardedSlot(World&) {}
  Rewarded::Shared shared;
};
}  // namespace

Rewarded::Shared& Rewarded::shared(World& world) {
  return world.systemOrAdd<RewardedSlot>().shared;
}

void Rewarded::reflect(Reflector& r) {
  r.field("_adUnitId", _adUnitId);
  AdSceneEvents::reflect(r);
  r.field("OnAdFailedToLoad", OnAdFailedToLoad);
  r.field("OnUserEarnedReward", OnUserEarnedReward);
}

void Rewarded::onStart() {
  startAdsSdk(world(), nullptr);
  Shared& s = shared(world());
  if (!s.loaded) LoadRewardedAd();
  // Set whatever the load's outcome, so a later instance's start doesn't try again; LoadRewardedAd
  // can still be called directly.
  s.loaded = true;
}

void Rewarded::LoadRewardedAd() {
  auto& slot = shared(world()).ad;
  if (slot) slot->destroy();
  slot.reset();
  RewardedAd::load(world(), adUnitFor(world(), _adUnitId, AdFormat::Rewarded), AdRequest{},
                   [self = Ref<Rewarded>(this), &w = world()](std::shared_ptr<RewardedAd> ad,
                                                              std::optional<AdError> error) {
                     if (Rewarded* r = self.get(); r && !r->isDestroyed())
                       return r->onLoaded(std::move(ad), std::move(error));
                     // Without its instance the load still fills the slot for a later one, but no
                     // scene events are forwarded and no failure event is raised.
                     if (!ad || error)
                       w.log().error("Rewarded ad failed to load an ad with error : " +
                                     (error ? error->text() : ""));
                     else
                       shared(w).ad = std::move(ad);
                   });
}

void Rewarded::onLoaded(std::shared_ptr<RewardedAd> ad, std::optional<AdError> error) {
  if (!ad || error) {
    log().error("Rewarded ad failed to load an ad with error : " + (error ? error->text() : ""));
    // A load may end with neither an ad nor an error; the event then carries a default AdError, so
    // bindings hear of every failure while the instance lives.
    OnAdFailedToLoad.invoke(world(), this, error.value_or(AdError{}));
    return;
  }
  log().info("Rewarded ad loaded with response : " + ad->responseInfo());
  shared(world()).ad = ad;
  forward(*ad, *this);
}

bool Rewarded::ShowRewardedAd() {
  auto& ad = shared(world()).ad;
  // False means nothing was shown and no reward will follow; true says only that the showing
  // began.
  if (!ad || !ad->canShow()) return false;
  // The reward belongs to the instance that asked for the showing, while it lives.
  ad->show([self = Ref<Rewarded>(this)](Reward reward) {
    if (Rewarded* r = self.get(); r && !r->isDestroyed())
      r->OnUserEarnedReward.invoke(r->world(), r, reward);
  });
  return true;
}

void Rewarded::ShowRewardedAdVoid() {
  (void)ShowRewardedAd();
}

}  // namespace motorua
