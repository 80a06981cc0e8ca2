#pragma once
// The ads backend of tests and tools: answers are scripted per format (an ad, a failure, or
// held back until released), the initialisation and the consent geography too. It answers on
// the thread that asks, and records every request.

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ads/AdsBackend.h"

namespace motorua {

/// What a ScriptedAdsBackend answers; the test keeps a handle on it after handing the backend
/// to the SDK.
struct AdScript {
  /// Answers for the next requests of a format, in order; when none is queued the format's
  /// standing answer holds: a failure when `failing` is set, else a fresh test ad.
  void queueAd(AdFormat f, Creative c);
  void queueFailure(AdFormat f, AdError e);
  std::optional<AdError> failing[4];
  /// Template of the fresh test ads (its id gets a serial number).
  Creative standard;

  /// While held, requests wait until release() answers them in order.
  bool hold = false;
  void release();
  /// The initialisation waits for releaseInitialization() while set.
  bool holdInitialization = false;
  void releaseInitialization();
  bool initializationReady = true;

  /// The consent lookup's answer: a geography, or a failure with this text.
  ConsentGeography geography = ConsentGeography::NotEea;
  std::optional<std::string> consentFailure;

  std::vector<AdFetch> requests;  // every ad request, in order
  int initializations = 0;        // backend initialisations started

  // Used by the backend.
  std::deque<std::pair<AdFetch, std::function<void(AdFetchResult)>>> held;
  std::function<void(InitializationStatus)> pendingInitialization;
  std::deque<AdFetchResult> queued[4];
  int served = 0;
  AdFetchResult answer(const AdFetch& request);
};

class ScriptedAdsBackend : public AdsBackend {
 public:
  explicit ScriptedAdsBackend(std::shared_ptr<AdScript> script) : script_(std::move(script)) {}
  void initialize(std::function<void(InitializationStatus)> done) override;
  void fetch(const AdFetch& request, std::function<void(AdFetchResult)> done) override;
  void lookUpConsent(std::function<void(ConsentLookup)> done) override;

 private:
  std::shared_ptr<AdScript> script_;
};

}  // namespace motorua
