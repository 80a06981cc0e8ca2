/*
 * Holds one app-open ad per World and shows it when the app returns to the foreground. The ad
 * lives in a shared slot, while its expiry time lives in the instance that loaded it, so another
 * instance finds the slot full yet counts the ad as unavailable. Loading passes through onLoaded
 * while the instance lives, and otherwise fills the slot directly.
 */
#include "ads/LoadAd.h"

#include "platform/core/World.h"

namespace motorua {

namespace {
struct AppOpenSlot : WorldSystem {
  explicit AppOpenSlot(World&) {}
  std::shared_ptr<AppOpenAd> ad;
};
}  // namespace

std::shared_ptr<AppOpenAd>& LoadAd::slot(World& world) {
  return world.systemOrAdd<AppOpenSlot>().ad;
}

void LoadAd::reflect(Reflector& r) {
  r.field("_adUnitId", _adUnitId);
  AdSceneEvents::reflect(r);
}

void LoadAd::onCreate() {
  appStateSubscription_ =
      world().systemOrAdd<MobileAds>().appStateChanged.add([self = Ref<LoadAd>(this)](AppState s) {
        if (LoadAd* l = self.get(); l && !l->isDestroyed()) l->OnAppStateChanged(s);
      });
}

void LoadAd::onDestroy() {
  // Uses system rather than systemOrAdd, so tearing down never creates the SDK just to unsubscribe
  // from it.
  if (auto* sdk = world().system<MobileAds>()) sdk->appStateChanged.remove(appStateSubscription_);
}

void LoadAd::onStart() {
  Log& log = world().log();
  // Captures the World's log and not the component, which may be gone when initialisation ends.
  startAdsSdk(world(), [&log](InitializationStatus) { log.info("ADS INITIALIZED!!!!!"); });
  if (!slot(world())) LoadAppOpenAd();
}

bool LoadAd::IsAdAvailable() {
  // An ad loaded at 100 s expires at 100 + 14400 = 14500: it is available at 14499 and not at
  // 14500. Before a load the expiry is minus infinity, so the comparison fails.
  auto& ad = slot(world());
  // The device's clock here is the World's real-time clock: it never jumps with a time-zone
  // or daylight-saving change.
  return ad && ad->canShow() && world().realTime() < _expireTime;
}

void LoadAd::LoadAppOpenAd() {
  auto& ad = slot(world());
  if (ad) ad->destroy();
  ad.reset();
  AppOpenAd::load(world(), adUnitFor(world(), _adUnitId, AdFormat::AppOpen), AdRequest{},
                  [self = Ref<LoadAd>(this), &w = world()](std::shared_ptr<AppOpenAd> ad,
                                                           std::optional<AdError> error) {
                    // onLoaded also sets the expiry and forwards the events, both of which need a
                    // living instance.
                    if (LoadAd* l = self.get(); l && !l->isDestroyed())
                      return l->onLoaded(std::move(ad), std::move(error));
                    // The scene that asked is gone: the ad still fills the slot, but no
                    // instance counts it as fresh.
                    if (!ad || error) {
                      w.log().error("AdLoad failed, error: " + (error ? error->text() : ""));
                      return;
                    }
                    w.log().info("loaded ad, response: " + ad->responseInfo());
                    slot(w) = std::move(ad);
                  });
}

void LoadAd::onLoaded(std::shared_ptr<AppOpenAd> ad, std::optional<AdError> error) {
  if (!ad || error) {
    log().error("AdLoad failed, error: " + (error ? error->text() : ""));
    return;
  }
  log().info("loaded ad, response: " + ad->responseInfo());
  _expireTime = world().realTime() + kFreshSeconds;
  slot(world()) = ad;
  forward(*ad, *this);
}

void LoadAd::ShowAppOpenAd() {
  // Tests only that the ad can show; freshness is checked in IsAdAvailable, which
  // OnAppStateChanged calls first.
  auto& ad = slot(world());
  if (ad && ad->canShow())
    ad->show();
  else
    log().error("App open ad is not ready yet.");
}

void LoadAd::OnAppStateChanged(AppState state) {
  log().info(std::string("App State changed to : ") + appStateName(state));
  if (state == AppState::Foreground && IsAdAvailable()) ShowAppOpenAd();
}

}  // namespace motorua
