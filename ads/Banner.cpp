/*
 * Keeps at most one banner view: each load destroys the present view and creates another, at start
 * and again when focus is gained or lost.
 */
#include "ads/Banner.h"

#include <algorithm>

#include "platform/core/World.h"

namespace motorua {

void Banner::reflect(Reflector& r) {
  r.field("bannerId", bannerId);
  r.field("bannerPosition", bannerPosition);
}

void Banner::onStart() {
  startAdsSdk(world(), nullptr);
  LoadBannerAd();
  focusSubscription_ = world().app().focusChanged.add([self = Ref<Banner>(this)](bool) {
    if (Banner* b = self.get(); b && !b->isDestroyed()) b->LoadBannerAd();
  });
  subscribed_ = true;
}

void Banner::onDestroy() {
  // An id of 0 can't tell whether onStart ran, so the flag decides; a component destroyed before
  // its start has nothing to remove.
  if (subscribed_) world().app().focusChanged.remove(focusSubscription_);
  // A banner left behind would stay on the screen over every later scene.
  DestroyBannerAd();
}

void Banner::LoadBannerAd() {
  CreateBannerView();
  bannerView->loadAd(AdRequest{});
}

void Banner::CreateBannerView() {
  if (bannerView) DestroyBannerAd();
  // Keeps the cast within the seven positions: 9 becomes 6 and -1 becomes 0.
  auto position = static_cast<AdPosition>(std::clamp(bannerPosition, 0, 6));
  bannerView = BannerView::create(world(), adUnitFor(world(), bannerId, AdFormat::Banner),
                                  AdSize::banner(), position);
}

void Banner::DestroyBannerAd() {
  if (bannerView) bannerView->destroy();
  bannerView.reset();
}

}  // namespace motorua
