#pragma once
// What the ad components share: the SDK start-up each does at its start, the unit id taken
// from the game's configuration when the scene sets none, and the scene events that pass a
// loaded ad's events on to what the scene binds.

#include <functional>
#include <string>

#include "platform/ads/MobileAds.h"
#include "platform/core/Component.h"
#include "platform/ui/BoundEvent.h"

namespace motorua {

/// Sets the SDK's main-thread option, then initialises it with `done` (which may be empty);
/// the caller goes on at once.
void startAdsSdk(World& world, std::function<void(InitializationStatus)> done);

/// `sceneValue` when the scene set one, else the unit id configured for `format`.
std::string adUnitFor(World& world, const std::string& sceneValue, AdFormat format);

struct AdSceneEvents {
  BoundEvent<AdValue> OnAdPaid;
  BoundEvent<> OnAdImpressionRecorded;
  BoundEvent<> OnAdClicked;
  BoundEvent<> OnAdFullScreenContentOpened;
  BoundEvent<> OnAdFullScreenContentClosed;
  BoundEvent<AdError> OnAdFullScreenContentFailed;

  void reflect(Reflector& r);

  enum class Forward { All, UpToOpened };
  /// Passes `ad`'s events on to these events of `owner` (all six, or paid, impression,
  /// clicked and opened). Once `owner` is destroyed its events are dropped: an ad outlives
  /// the scene that loaded it.
  void forward(FullScreenAd& ad, Component& owner, Forward which = Forward::All);
};

}  // namespace motorua
