#pragma once
// The mobile ads SDK of one World (one device): initialisation, app-open, interstitial and
// rewarded ads, banner views, the application-state notification and the SDK's drawing of its
// ads in the window (a banner strip at its position; a full-screen overlay with a close button
// that takes the application's focus while it is shown).
//
// Ads come from a backend: by default the test ads of the services server (content/ads.json and
// services.json); tests put a ScriptedAdsBackend in its place. Loads asked for before the
// initialisation completes wait for it. With the main-thread option set, every callback and ad
// event reaches the game on the main thread at the start of a frame; without it, load and
// initialisation callbacks come on whatever thread the backend answered on.
//
// Ads are single-use: canShow() is false once shown or destroyed. An ad may be destroyed or
// replaced from inside its own event: the SDK keeps it alive until the event has run.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ads/AdTypes.h"
#include "platform/ads/AdsBackend.h"
#include "platform/ads/AdsSettings.h"
#include "platform/core/Events.h"
#include "platform/core/World.h"

namespace motorua {

namespace detail {
struct AdsCore;
}

/// What every full-screen format shares: showing, destruction, response information, events.
class FullScreenAd : public std::enable_shared_from_this<FullScreenAd> {
 public:
  virtual ~FullScreenAd();
  AdFormat format() const { return format_; }
  const std::string& unitId() const { return unitId_; }
  /// False once shown, destroyed, or while another full-screen ad covers the screen.
  bool canShow() const;
  bool destroyed() const { return destroyed_; }
  /// The ad network's text about this ad's answer.
  const std::string& responseInfo() const { return creative_.responseInfo; }
  const Creative& creative() const { return creative_; }
  /// Releases the ad; its events are dropped from now on. A shown ad leaves the screen.
  void destroy();

  EventList<AdValue> OnAdPaid;
  EventList<> OnAdImpressionRecorded;
  EventList<> OnAdClicked;
  EventList<> OnAdFullScreenContentOpened;
  EventList<> OnAdFullScreenContentClosed;
  EventList<AdError> OnAdFullScreenContentFailed;

  FullScreenAd(std::weak_ptr<detail::AdsCore> core, AdFormat f, std::string unit, Creative c);

 protected:
  void showFullScreen(std::function<void(Reward)> onEarned);

 private:
  friend struct detail::AdsCore;
  std::weak_ptr<detail::AdsCore> core_;
  AdFormat format_;
  std::string unitId_;
  Creative creative_;
  bool shown_ = false;
  bool destroyed_ = false;
};

class AppOpenAd : public FullScreenAd {
 public:
  using LoadCallback = std::function<void(std::shared_ptr<AppOpenAd>, std::optional<AdError>)>;
  static void load(World& world, const std::string& unitId, const AdRequest& request,
                   LoadCallback done);
  void show() { showFullScreen(nullptr); }
  using FullScreenAd::FullScreenAd;
};

class InterstitialAd : public FullScreenAd {
 public:
  using LoadCallback = std::function<void(std::shared_ptr<InterstitialAd>, std::optional<AdError>)>;
  static void load(World& world, const std::string& unitId, const AdRequest& request,
                   LoadCallback done);
  void show() { showFullScreen(nullptr); }
  using FullScreenAd::FullScreenAd;
};

class RewardedAd : public FullScreenAd {
 public:
  using LoadCallback = std::function<void(std::shared_ptr<RewardedAd>, std::optional<AdError>)>;
  static void load(World& world, const std::string& unitId, const AdRequest& request,
                   LoadCallback done);
  /// Shows the ad; `onEarned` is called once, when the user has watched it long enough.
  void show(std::function<void(Reward)> onEarned) { showFullScreen(std::move(onEarned)); }
  using FullScreenAd::FullScreenAd;
};

/// A banner strip at a screen position. It shows an ad once one has loaded into it and leaves
/// the screen when destroyed (or when the last handle on it goes).
class BannerView : public std::enable_shared_from_this<BannerView> {
 public:
  static std::shared_ptr<BannerView> create(World& world, const std::string& unitId, AdSize size,
                                            AdPosition position);
  ~BannerView();
  void loadAd(const AdRequest& request);
  void destroy();
  bool destroyed() const { return destroyed_; }
  bool loaded() const { return creative_.has_value(); }
  AdPosition position() const { return position_; }
  AdSize size() const { return size_; }
  const std::string& unitId() const { return unitId_; }

  EventList<> OnBannerAdLoaded;
  EventList<AdError> OnBannerAdLoadFailed;

  BannerView(std::weak_ptr<detail::AdsCore> core, std::string unit, AdSize size, AdPosition pos);

 private:
  friend struct detail::AdsCore;
  std::weak_ptr<detail::AdsCore> core_;
  std::string unitId_;
  AdSize size_;
  AdPosition position_;
  std::optional<Creative> creative_;
  int id_ = 0;  // its strip on the screen
  bool destroyed_ = false;
};

class MobileAds : public WorldSystem {
 public:
  explicit MobileAds(World& world);
  ~MobileAds() override;

  /// Replaces the backend (before the first initialisation: tests, tools).
  void setBackend(std::unique_ptr<AdsBackend> backend);
  /// The unit ids and services address (read from content on first use).
  const AdsSettings& settings();

  void setRaiseAdEventsOnMainThread(bool on);
  bool raisesAdEventsOnMainThread() const;
  /// Starts the SDK; may be called any number of times, and every call gets its callback.
  void initialize(std::function<void(InitializationStatus)> done);
  bool initialized() const;

  /// The application-state notification: the app went to the background or came back.
  EventList<AppState> appStateChanged;

  /// The SDK calls the game made, in order ("setRaiseAdEventsOnMainThread(true)",
  /// "initialize", "load interstitial <unit>", "show rewarded <unit>", ...), for tests.
  const std::vector<std::string>& calls() const;

  // What is on the screen, and what a user does with it (the overlay's buttons call these).
  int bannersOnScreen() const;
  /// The full-screen ad being shown, if any.
  std::shared_ptr<FullScreenAd> fullScreenAd() const;
  /// The user closes the full-screen ad.
  void closeFullScreen();
  /// The user taps the full-screen ad's creative.
  void clickFullScreen();
  /// A consent form is on the screen.
  bool consentFormOnScreen() const;
  /// The user answers the consent form on the screen (agreeing to personalised ads or not).
  void answerConsentForm(bool agree);

  void onStage(Stage s) override;

  detail::AdsCore& core() { return *core_; }

 private:
  std::shared_ptr<detail::AdsCore> core_;
  EventList<bool>::Id pauseListener_ = 0;
};

}  // namespace motorua
