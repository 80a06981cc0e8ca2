#pragma once
// The app-open ad: one per device run, loaded at the first start that finds the slot empty,
// shown when the game comes back to the foreground within 4 hours of its load, and only by the
// instance that loaded it.

#include <limits>
#include <memory>
#include <optional>
#include <string>

#include "ads/AdSceneEvents.h"

namespace motorua {

class LoadAd : public Component, public AdSceneEvents {
 public:
  static constexpr double kFreshSeconds = 4 * 3600;  // how long a loaded ad stays showable

  std::string _adUnitId;  // "" takes the configured app-open unit
  /// End of the loaded ad's freshness on the device's clock (seconds); none before a load.
  double _expireTime = -std::numeric_limits<double>::infinity();

  /// The loaded ad shared by every instance in this World, if any.
  static std::shared_ptr<AppOpenAd>& slot(World& world);

  bool IsAdAvailable();
  void LoadAppOpenAd();
  void ShowAppOpenAd();
  void OnAppStateChanged(AppState state);

  void reflect(Reflector& r) override;
  void onCreate() override;
  void onStart() override;
  void onDestroy() override;

 private:
  void onLoaded(std::shared_ptr<AppOpenAd> ad, std::optional<AdError> error);
  EventList<AppState>::Id appStateSubscription_ = 0;
};

}  // namespace motorua
