#pragma once
// The interstitial ad: one loaded per device run by the first instance to start, shown when
// the scene asks, and replaced by a fresh load as soon as it closes or fails to show.

#include <memory>
#include <optional>
#include <string>

#include "ads/AdSceneEvents.h"

namespace motorua {

class Interstial : public Component, public AdSceneEvents {
 public:
  std::string _adUnitId;    // "" takes the configured interstitial unit
  bool isOnEditor = false;  // loading and showing do nothing

  struct Shared {
    std::shared_ptr<InterstitialAd> ad;  // _interstitialAd
    bool loaded = false;                 // an instance has started in this World
  };
  /// The state every instance in this World shares.
  static Shared& shared(World& world);

  void LoadInterstitialAd();
  void ShowInterstitialAd();

  void reflect(Reflector& r) override;
  void onStart() override;
};

}  // namespace motorua
