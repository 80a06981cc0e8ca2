#pragma once
// A standard banner at a screen position, put up at start and built anew on every change of
// the application's focus. It goes with its component.

#include <memory>
#include <string>

#include "ads/AdSceneEvents.h"

namespace motorua {

class Banner : public Component {
 public:
  std::string bannerId;  // "" takes the configured banner unit
  std::shared_ptr<BannerView> bannerView;
  /// Top 0, bottom 1, top left 2, top right 3, bottom left 4, bottom right 5, centre 6.
  int bannerPosition = 0;

  void LoadBannerAd();
  void CreateBannerView();
  void DestroyBannerAd();

  void reflect(Reflector& r) override;
  void onStart() override;
  void onDestroy() override;

 private:
  EventList<bool>::Id focusSubscription_ = 0;
  bool subscribed_ = false;
};

}  // namespace motorua
