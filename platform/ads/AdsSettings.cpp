/*
 * Builds the ad settings from two sources: the unit ids from ads.json, and the server address,
 * certificate file and timeout from the services' settings. The first problem found ends the load
 * with an error that the caller must check before using the value.
 */
#include "platform/ads/AdsSettings.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/services/ServicesSettings.h"

namespace motorua {

// Rewarded takes the default branch, which also gives the function a return value on every path.
const std::string& AdsSettings::unitFor(AdFormat f) const {
  switch (f) {
    case AdFormat::AppOpen:
      return appOpenUnit;
    case AdFormat::Banner:
      return bannerUnit;
    case AdFormat::Interstitial:
      return interstitialUnit;
    default:
      return rewardedUnit;
  }
}

Result<AdsSettings> loadAdsSettings(const std::string& contentRoot) {
  const std::string path = contentRoot + "/ads.json";
  std::ifstream in(path);
  if (!in) return Error{path + ": cannot be read"};
  std::stringstream text;
  text << in.rdbuf();
  // With exceptions turned off, malformed text yields a discarded value, which the next line turns
  // into an error.
  auto json = nlohmann::json::parse(text.str(), nullptr, false);
  if (json.is_discarded() || !json.is_object()) return Error{path + ": not a JSON object"};
  AdsSettings s;
  const auto units = json.value("units", nlohmann::json::object());
  if (!units.is_object()) return Error{path + ": \"units\" is not an object"};
  for (auto [key, field] :
       {std::pair{"appOpen", &s.appOpenUnit}, std::pair{"banner", &s.bannerUnit},
        std::pair{"interstitial", &s.interstitialUnit}, std::pair{"rewarded", &s.rewardedUnit}}) {
    auto it = units.find(key);
    // A missing unit is allowed and leaves its id empty; a unit of the wrong type is an error.
    if (it == units.end()) continue;
    if (!it->is_string()) return Error{path + ": units." + key + " is not a string"};
    *field = it->get<std::string>();
  }
  auto services = loadServicesSettings(contentRoot);
  if (!services) return Error{services.error()};
  s.servicesUrl = services.value().servicesUrl;
  s.caFile = services.value().caFile;
  s.requestTimeout = services.value().requestTimeout;
  return s;
}

}  // namespace motorua
