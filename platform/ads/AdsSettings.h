#pragma once
// The game's ad units and where the test ads come from: content/ads.json for the unit ids,
// content/services.json (and its environment overrides) for the services that serve the ads.

#include <string>

#include "platform/ads/AdTypes.h"
#include "platform/core/Result.h"

namespace motorua {

struct AdsSettings {
  std::string appOpenUnit, bannerUnit, interstitialUnit, rewardedUnit;  // the ad network's ids
  std::string servicesUrl;     // http(s)://host[:port][/prefix] of the ads endpoint's server
  std::string caFile;          // certificates to trust for https; "" for the system's own
  double requestTimeout = 10;  // seconds for one ad request
  /// The unit id configured for `f`.
  const std::string& unitFor(AdFormat f) const;
};

/// Reads `<contentRoot>/ads.json` and the services' address.
Result<AdsSettings> loadAdsSettings(const std::string& contentRoot);

}  // namespace motorua
