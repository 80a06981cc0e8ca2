#pragma once
// The ads SDK's shared state (internal): the backend, the initialisation, the delivery of
// callbacks, the consent held for this device and what the SDK draws on the screen.

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/ads/AdsBackend.h"
#include "platform/ads/AdsSettings.h"
#include "platform/ads/Consent.h"
#include "platform/ads/MobileAds.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/ui/Graphic.h"

namespace motorua::detail {

struct AdsCore : std::enable_shared_from_this<AdsCore> {
  explicit AdsCore(World& w);
  ~AdsCore();

  World& world;
  std::unique_ptr<AdsBackend> backend;
  std::optional<AdsSettings> settings;
  bool mainThread = false;  // raise callbacks and events on the main thread
  std::vector<std::string> calls;

  // Initialisation, reached from the backend's thread too.
  std::mutex initMutex;
  enum class Init { NotStarted, Pending, Done } init = Init::NotStarted;
  InitializationStatus initStatus;
  std::vector<std::function<void(InitializationStatus)>> initWaiters;
  std::vector<std::function<void()>> queuedRequests;

  // Consent.
  bool consentLoaded = false;
  std::string consentFile;  // "" keeps the answer in memory
  std::string deviceId;
  bool answered = false;      // the user answered the form on this device
  bool personalized = false;  // ... and agreed to personalised ads
  bool underAge = false;      // the last update was tagged under the age of consent
  bool deviceIdLogged = false;
  std::optional<ConsentGeography> geography;
  ConsentStatus status = ConsentStatus::Unknown;

  // The screen.
  Ref<GameObject> root;
  std::map<int, Ref<GameObject>> banners;
  int nextBanner = 1;
  Ref<GameObject> overlay;
  std::shared_ptr<FullScreenAd> showing;
  std::function<void(Reward)> onEarned;
  double rewardAt = 0;
  bool earned = false;
  Ref<GameObject> consentOverlay;
  std::function<void(std::optional<FormError>)> onConsentAnswered;

  AdsBackend& ensureBackend();
  const AdsSettings& ensureSettings();
  void journal(std::string call) { calls.push_back(std::move(call)); }
  /// Runs `fn` for the game: posted to the main thread with the option, else at once.
  void deliver(std::function<void()> fn);
  /// Runs `fn` on the main thread at the start of the next frame, whatever the option says.
  void post(std::function<void()> fn);
  void startInitialization();
  void initializationDone(InitializationStatus status);
  /// Sends a backend request once the initialisation is done.
  void whenInitialized(std::function<void()> request);
  void fetch(AdFormat format, const std::string& unit, std::function<void(AdFetchResult)> done);
  /// Raises one of `ad`'s events unless the ad is destroyed by then.
  void raise(const std::shared_ptr<FullScreenAd>& ad, std::function<void(FullScreenAd&)> fn);
  void shutdown();

  // Consent.
  void loadConsent();
  void saveConsent();
  bool nonPersonalized() const { return underAge || !personalized; }
  void recomputeStatus();
  void answerConsent(bool agree);

  // Drawing.
  GameObject& ensureRoot();
  int showBanner(int id, AdSize size, AdPosition position, const Creative& c);
  void removeBanner(int id);
  void openFullScreen(std::shared_ptr<FullScreenAd> ad, std::function<void(Reward)> earnedFn);
  /// Takes the full-screen ad off the screen; `closedByUser` raises its closed event.
  void endFullScreen(bool closedByUser);
  void clickFullScreen();
  void frame();
  void openConsentForm(std::function<void(std::optional<FormError>)> done);
  void removeObject(Ref<GameObject>& go);
};

/// A UI element under `parent` placed by anchors, pivot, offset and size (layout units).
GameObject& element(World& w, GameObject& parent, const std::string& name, Vec2 anchorMin,
                    Vec2 anchorMax, Vec2 pivot, Vec2 position, Vec2 size);
/// A centred text label that lets pointers through.
Text& label(World& w, GameObject& parent, const std::string& name, const std::string& text,
            int fontSize, Vec2 position, Vec2 size, Color color = Color::white());

/// The SDK's shared state of `world` (the SDK joins the World on first use).
std::shared_ptr<AdsCore> coreOf(World& world);

}  // namespace motorua::detail
