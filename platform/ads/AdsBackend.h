#pragma once
// Where the ads SDK gets its ads and the consent geography from. The SDK calls a backend on the
// main thread; a backend may answer on any thread (the SDK moves the answer to the main thread
// when asked to).

#include <functional>
#include <optional>
#include <string>

#include "platform/ads/AdTypes.h"
#include "platform/math/Color.h"

namespace motorua {

/// One test ad as the services serve it.
struct Creative {
  std::string adId;
  std::string headline;
  std::string body;
  Color color{0.15f, 0.45f, 0.85f, 1};
  AdValue value;
  Reward reward;              // rewarded ads only
  double rewardSeconds = 0;   // rewarded ads: watching time before the reward is earned
  bool personalized = false;  // served with the user's consent to personalised ads
  std::string responseInfo;   // what the ad network says about the answer
  /// A creative that cannot be shown full-screen: showing it fails with this error.
  std::optional<AdError> showError;
};

struct AdFetch {
  AdFormat format = AdFormat::Banner;
  std::string unitId;
  bool nonPersonalized = true;
};

struct AdFetchResult {
  std::optional<Creative> creative;  // set on success
  AdError error;                     // when no creative came
};

/// Where the device is, as far as consent rules go.
enum class ConsentGeography { Unknown, Eea, NotEea };

struct ConsentLookup {
  std::optional<ConsentGeography> geography;  // set on success
  std::string error;                          // why there is none
};

class AdsBackend {
 public:
  virtual ~AdsBackend() = default;
  /// Prepares the backend; `done` gets whether the ad service answered.
  virtual void initialize(std::function<void(InitializationStatus)> done) = 0;
  virtual void fetch(const AdFetch& request, std::function<void(AdFetchResult)> done) = 0;
  virtual void lookUpConsent(std::function<void(ConsentLookup)> done) = 0;
};

}  // namespace motorua
