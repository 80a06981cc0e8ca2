/*
 * Runs the ads of one World: initialisation, loading, drawing and the events an ad raises. Public
 * ads and banners hold the shared AdsCore weakly and pass their work to it; the core queues loads
 * until the backend has answered its initialisation, then hands back the results through deliver.
 * At most one full-screen ad is up at a time, held in showing, while banners are kept by id. The
 * mainThread flag decides whether callbacks are posted to the World or run on the thread that
 * brought the answer. Backend answers use the core by plain pointer, so the backend must end
 * first.
 */
#include "platform/ads/MobileAds.h"

#include <algorithm>
#include <cmath>

#include "platform/ads/ServerAdsBackend.h"
#include "platform/ads/detail/AdsCore.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Ui.h"

namespace motorua {

const char* formatName(AdFormat f) {
  switch (f) {
    case AdFormat::AppOpen:
      return "app_open";
    case AdFormat::Banner:
      return "banner";
    case AdFormat::Interstitial:
      return "interstitial";
    default:
      return "rewarded";
  }
}

const char* appStateName(AppState s) {
  return s == AppState::Background ? "Background" : "Foreground";
}

std::string AdError::text() const {
  return "code " + std::to_string(code) + ": " + message;
}

namespace detail {

GameObject& element(World& w, GameObject& parent, const std::string& name, Vec2 anchorMin,
                    Vec2 anchorMax, Vec2 pivot, Vec2 position, Vec2 size) {
  GameObject& go = w.createObject(name, &parent);
  auto& rt = go.addComponent<RectTransform>();
  rt.anchorMin = anchorMin;
  rt.anchorMax = anchorMax;
  rt.pivot = pivot;
  rt.anchoredPosition = position;
  rt.sizeDelta = size;
  return go;
}

Text& label(World& w, GameObject& parent, const std::string& name, const std::string& text,
            int fontSize, Vec2 position, Vec2 size, Color color) {
  GameObject& go =
      element(w, parent, name, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, position, size);
  auto& t = go.addComponent<Text>();
  t.text = text;
  t.fontSize = fontSize;
  t.alignment = TextAlignment::MiddleCenter;
  t.color = color;
  // The text lies over the banner or button it belongs to and must not catch clicks meant for what
  // is beneath.
  t.raycastTarget = false;
  return t;
}

namespace {

// The SDK's drawing sits above every game canvas; its layout unit is roughly the phone's
// density-independent pixel (a 1280 x 720 window shows 640 x 360 of them).
constexpr int kAdsSortOrder = 30000;
constexpr Vec2 kReference{640, 360};

/// Anchor and pivot of a banner at `p`: the strip hugs that edge or corner.
Vec2 anchorOf(AdPosition p) {
  switch (p) {
    case AdPosition::Top:
      return {0.5f, 1};
    case AdPosition::Bottom:
      return {0.5f, 0};
    case AdPosition::TopLeft:
      return {0, 1};
    case AdPosition::TopRight:
      return {1, 1};
    case AdPosition::BottomLeft:
      return {0, 0};
    case AdPosition::BottomRight:
      return {1, 0};
    default:
      return {0.5f, 0.5f};
  }
}

// Rounded up, so 2.1 seconds left reads "3 s" and the text does not reach 0 while there is still
// time to wait.
std::string rewardCountdown(double left) {
  return "Recompensa em " + std::to_string(static_cast<int>(std::ceil(left))) + " s";
}

}  // namespace

AdsCore::AdsCore(World& w) : world(w) {}

AdsCore::~AdsCore() {
  shutdown();
}

void AdsCore::shutdown() {
  // The backend's threads end here, before anything they could reach goes.
  backend.reset();
}

// Read once. After a failure the defaults are stored, so the error is logged a single time and the
// file is not tried again.
const AdsSettings& AdsCore::ensureSettings() {
  if (!settings) {
    auto loaded = loadAdsSettings(world.options().contentRoot);
    if (!loaded) {
      world.log().error("ads: " + loaded.error());
      settings.emplace();
    } else {
      settings = loaded.value();
    }
  }
  return *settings;
}

// The server backend is made at first use, so a backend given through setBackend before that takes
// its place.
AdsBackend& AdsCore::ensureBackend() {
  if (!backend) backend = std::make_unique<ServerAdsBackend>(ensureSettings());
  return *backend;
}

// With mainThread off, fn runs before deliver returns, on whatever thread called it. With it on,
// fn runs later even when the caller is already on the main thread.
void AdsCore::deliver(std::function<void()> fn) {
  if (!mainThread) return fn();
  post(std::move(fn));
}

// The weak pointer is checked when the work runs, so work still queued when the core ends is
// dropped instead of reaching freed state.
void AdsCore::post(std::function<void()> fn) {
  std::weak_ptr<AdsCore> self = weak_from_this();
  world.post([self, fn = std::move(fn)] {
    if (self.lock()) fn();
  });
}

void AdsCore::startInitialization() {
  AdsCore* self = this;  // the backend ends before the core, so its answer finds it
  ensureBackend().initialize([self](InitializationStatus status) {
    // The flag is read when the answer arrives, so setting it after the start still counts.
    if (self->mainThread) {
      std::weak_ptr<AdsCore> weak = self->weak_from_this();
      self->world.post([weak, status] {
        if (auto c = weak.lock()) c->initializationDone(status);
      });
    } else {
      self->initializationDone(status);
    }
  });
}

// Both lists are swapped out under the lock and run after it is released, because a waiter or
// request may call back into code that takes initMutex. Waiters go first, so initialise callbacks
// run ahead of queued loads. Done is set even if the service did not answer; the loads then still
// reach the backend, which reports their failure.
void AdsCore::initializationDone(InitializationStatus status) {
  std::vector<std::function<void(InitializationStatus)>> waiters;
  std::vector<std::function<void()>> requests;
  {
    std::lock_guard lock(initMutex);
    init = Init::Done;
    initStatus = status;
    waiters.swap(initWaiters);
    requests.swap(queuedRequests);
  }
  for (auto& w : waiters) w(status);
  for (auto& r : requests) r();
}

// Runs the request now if initialisation is over, otherwise queues it. The check and the push
// share one lock, so a request can't slip in behind the swap in initializationDone and wait
// forever.
void AdsCore::whenInitialized(std::function<void()> request) {
  bool start = false, ready = false;
  {
    std::lock_guard lock(initMutex);
    if (init == Init::Done) {
      ready = true;
    } else {
      queuedRequests.push_back(std::move(request));
      // A load before any initialisation starts it, as a first initialise call would.
      start = init == Init::NotStarted;
      init = Init::Pending;
    }
  }
  // Outside the lock: a backend may answer before initialize returns, and initializationDone takes
  // the same mutex.
  if (start) startInitialization();
  if (ready) request();
}

void AdsCore::fetch(AdFormat format, const std::string& unit,
                    std::function<void(AdFetchResult)> done) {
  // The consent choice is read when the load is asked for, so an answer given while the request
  // waits in the queue does not affect it.
  AdFetch request{format, unit, nonPersonalized()};
  AdsCore* self = this;
  whenInitialized([self, request, done = std::move(done)] {
    self->ensureBackend().fetch(request, [self, done](AdFetchResult r) {
      self->deliver([done, r = std::move(r)] { done(r); });
    });
  });
}

void AdsCore::raise(const std::shared_ptr<FullScreenAd>& ad,
                    std::function<void(FullScreenAd&)> fn) {
  // The ad stays alive while its event runs, whatever the handlers do to it.
  deliver([ad, fn = std::move(fn)] {
    if (!ad->destroyed()) fn(*ad);
  });
}

// The root is made at first use, and again if something has destroyed it. Banners, full-screen ads
// and the consent form are all its children, so their sibling order decides which covers which.
GameObject& AdsCore::ensureRoot() {
  if (GameObject* r = root.get()) return *r;
  world.systemOrAdd<Ui>();
  GameObject& go = world.createObject("MobileAds");
  world.markPersistent(go);
  auto& canvas = go.addComponent<Canvas>();
  canvas.sortOrder = kAdsSortOrder;
  canvas.referenceResolution = kReference;
  root = &go;
  return go;
}

// Resets the reference even if the object is already gone, so it can be called on an empty or
// stale one.
void AdsCore::removeObject(Ref<GameObject>& go) {
  if (GameObject* g = go.get()) world.destroy(*g);
  go.reset();
}

// An id of 0 asks for a new banner, and the id returned must be passed in again for the next load.
// With a known id the old strip is removed first, so a refresh replaces it instead of stacking a
// second one.
int AdsCore::showBanner(int id, AdSize size, AdPosition position, const Creative& c) {
  if (id == 0) id = nextBanner++;
  if (auto it = banners.find(id); it != banners.end()) removeObject(it->second);
  GameObject& r = ensureRoot();
  Vec2 a = anchorOf(position);
  GameObject& strip = element(world, r, "Banner" + std::to_string(id), a, a, a, {0, 0},
                              {static_cast<float>(size.width), static_cast<float>(size.height)});
  strip.addComponent<Image>().color = c.color;
  label(world, strip, "Headline", c.headline, 14, {0, 0},
        {static_cast<float>(size.width) - 8, static_cast<float>(size.height) - 4}, Color::white());
  // Banners stay under a full-screen ad or form that is up.
  int lowest = strip.transform().siblingIndex();
  for (GameObject* cover : {overlay.get(), consentOverlay.get()})
    if (cover) lowest = std::min(lowest, cover->transform().siblingIndex());
  // A new strip is created as the last child, on top. With an ad at index 1 and the strip at 2,
  // the strip takes index 1 and the ad ends up above it.
  strip.transform().setSiblingIndex(lowest);
  banners[id] = &strip;
  return id;
}

void AdsCore::removeBanner(int id) {
  if (auto it = banners.find(id); it != banners.end()) {
    removeObject(it->second);
    banners.erase(it);
  }
}

// Expects that nothing is showing, which showFullScreen has checked. All state is set before the
// first event is raised, because with mainThread off the handlers run inside this call and may
// close or destroy the ad.
void AdsCore::openFullScreen(std::shared_ptr<FullScreenAd> ad,
                             std::function<void(Reward)> earnedFn) {
  GameObject& r = ensureRoot();
  const Creative& c = ad->creative();
  GameObject& o = element(world, r, "FullScreen", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
  o.addComponent<Image>().color = {0.02f, 0.02f, 0.04f, 0.92f};
  GameObject& creative =
      element(world, o, "Creative", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -6}, {440, 240});
  creative.addComponent<Image>().color = c.color;
  std::weak_ptr<AdsCore> weak = weak_from_this();
  creative.addComponent<Button>().onClick.addListener([weak] {
    if (auto s = weak.lock()) s->clickFullScreen();
  });
  label(world, creative, "Headline", c.headline, 28, {0, 50}, {420, 50});
  label(world, creative, "Body", c.body, 16, {0, -20}, {420, 80});
  GameObject& close = element(world, o, "Close", {1, 1}, {1, 1}, {1, 1}, {-10, -10}, {40, 40});
  close.addComponent<Image>().color = {0.95f, 0.95f, 0.95f, 1};
  close.addComponent<Button>().onClick.addListener([weak] {
    if (auto s = weak.lock()) s->endFullScreen(true);
  });
  label(world, close, "X", "X", 22, {0, 0}, {40, 40}, {0.1f, 0.1f, 0.12f, 1});
  const bool rewarded = ad->format() == AdFormat::Rewarded;
  label(world, o, "Status", rewarded ? rewardCountdown(c.rewardSeconds) : "Anúncio de teste", 16,
        {0, -150}, {440, 30});
  overlay = &o;
  showing = ad;
  onEarned = std::move(earnedFn);
  // Formats without a reward start as earned, which makes frame return at once for them.
  earned = !rewarded;
  rewardAt = world.realTime() + c.rewardSeconds;
  // A full-screen ad covers the game as another window would: the game loses its focus.
  world.app().postFocus(false);
  raise(ad, [](FullScreenAd& a) { a.OnAdFullScreenContentOpened.invoke(); });
  raise(ad, [](FullScreenAd& a) { a.OnAdImpressionRecorded.invoke(); });
  raise(ad, [value = c.value](FullScreenAd& a) { a.OnAdPaid.invoke(value); });
  frame();  // a reward with no watching time is earned at once
}

// Counts down the watching time of a rewarded ad on the World's real clock. Shown at 10 s with 5 s
// to watch, rewardAt is 15: at 12.5 s the text says 3 s, and from 15 s on the reward is raised
// once.
void AdsCore::frame() {
  if (!showing || earned) return;
  double left = rewardAt - world.realTime();
  GameObject* o = overlay.get();
  Text* status = nullptr;
  if (o)
    if (GameObject* s = o->findChild("Status")) status = s->getComponent<Text>();
  if (left > 0) {
    if (status) status->text = rewardCountdown(left);
    return;
  }
  earned = true;
  if (status) status->text = "Recompensa garantida";
  // Taken out of the member before it is raised, so closing the ad afterwards no longer cancels
  // the reward.
  if (auto fn = std::move(onEarned)) {
    onEarned = nullptr;
    raise(showing, [fn, reward = showing->creative().reward](FullScreenAd&) { fn(reward); });
  }
}

// Closing before the watching time is over drops onEarned, and with it the reward. The flag is
// false when the ad is being destroyed, and no closed event is raised then.
void AdsCore::endFullScreen(bool closedByUser) {
  if (!showing) return;
  // showing is emptied before the closed event goes out, so its handler can show the next ad
  // without being refused.
  std::shared_ptr<FullScreenAd> ad = std::move(showing);
  showing.reset();
  onEarned = nullptr;
  removeObject(overlay);
  world.app().postFocus(true);
  if (closedByUser) raise(ad, [](FullScreenAd& a) { a.OnAdFullScreenContentClosed.invoke(); });
}

void AdsCore::clickFullScreen() {
  if (showing) raise(showing, [](FullScreenAd& a) { a.OnAdClicked.invoke(); });
}

std::shared_ptr<AdsCore> coreOf(World& world) {
  // The first call for a World creates the SDK there. The result shares ownership of the core but
  // does not keep the World alive, so callbacks store it weakly.
  return world.systemOrAdd<MobileAds>().core().shared_from_this();
}

}  // namespace detail

// Full-screen ads.

FullScreenAd::FullScreenAd(std::weak_ptr<detail::AdsCore> core, AdFormat f, std::string unit,
                           Creative c)
    : core_(std::move(core)), format_(f), unitId_(std::move(unit)), creative_(std::move(c)) {}

FullScreenAd::~FullScreenAd() = default;

// Does not look at showError: an ad carrying one reports true here and then fails when it is
// shown.
bool FullScreenAd::canShow() const {
  auto core = core_.lock();
  return core && !shown_ && !destroyed_ && !core->showing;
}

void FullScreenAd::destroy() {
  auto core = core_.lock();
  if (core) core->journal(std::string("destroy ") + formatName(format_) + " " + unitId_);
  if (destroyed_) return;
  // Set before anything is torn down, because raise tests it when an event is delivered: events
  // already queued for this ad are then skipped.
  destroyed_ = true;
  if (core && core->showing.get() == this) core->endFullScreen(false);
  OnAdPaid.clear();
  OnAdImpressionRecorded.clear();
  OnAdClicked.clear();
  OnAdFullScreenContentOpened.clear();
  OnAdFullScreenContentClosed.clear();
  OnAdFullScreenContentFailed.clear();
}

void FullScreenAd::showFullScreen(std::function<void(Reward)> onEarned) {
  auto core = core_.lock();
  if (!core) return;
  core->journal(std::string("show ") + formatName(format_) + " " + unitId_);
  auto self = shared_from_this();
  std::optional<AdError> refused;
  if (destroyed_)
    refused = AdError{AdError::ShowFailed, "the ad was destroyed"};
  else if (shown_)
    refused = AdError{AdError::ShowFailed, "the ad has already been shown"};
  else if (core->showing)
    refused = AdError{AdError::ShowFailed, "another full-screen ad is being shown"};
  else if (creative_.showError) {
    // A creative that cannot be shown still uses up its ad, so a second attempt reports that the
    // ad has already been shown.
    shown_ = true;
    refused = creative_.showError;
  }
  if (refused) {
    // A destroyed ad raises nothing, so its failure goes straight to the handlers left.
    if (destroyed_) return;
    core->raise(self, [e = *refused](FullScreenAd& a) { a.OnAdFullScreenContentFailed.invoke(e); });
    return;
  }
  shown_ = true;
  core->openFullScreen(self, std::move(onEarned));
}

namespace {

// The three load functions differ in the type T they create and in the format. done must be
// callable and gets either an ad or an error, the other being empty.
template <class T>
void loadFullScreen(World& world, AdFormat format, const std::string& unitId,
                    typename T::LoadCallback done) {
  auto core = detail::coreOf(world);
  core->journal(std::string("load ") + formatName(format) + " " + unitId);
  std::weak_ptr<detail::AdsCore> weak = core;
  core->fetch(format, unitId, [weak, format, unitId, done](const AdFetchResult& r) {
    if (!r.creative) return done(nullptr, r.error);
    done(std::make_shared<T>(weak, format, unitId, *r.creative), std::nullopt);
  });
}

}  // namespace

void AppOpenAd::load(World& world, const std::string& unitId, const AdRequest&, LoadCallback done) {
  loadFullScreen<AppOpenAd>(world, AdFormat::AppOpen, unitId, std::move(done));
}

void InterstitialAd::load(World& world, const std::string& unitId, const AdRequest&,
                          LoadCallback done) {
  loadFullScreen<InterstitialAd>(world, AdFormat::Interstitial, unitId, std::move(done));
}

void RewardedAd::load(World& world, const std::string& unitId, const AdRequest&,
                      LoadCallback done) {
  loadFullScreen<RewardedAd>(world, AdFormat::Rewarded, unitId, std::move(done));
}

// Banners.

BannerView::BannerView(std::weak_ptr<detail::AdsCore> core, std::string unit, AdSize size,
                       AdPosition pos)
    : core_(std::move(core)), unitId_(std::move(unit)), size_(size), position_(pos) {}

std::shared_ptr<BannerView> BannerView::create(World& world, const std::string& unitId, AdSize size,
                                               AdPosition position) {
  auto core = detail::coreOf(world);
  core->journal("create banner " + unitId + " at " + std::to_string(static_cast<int>(position)));
  return std::make_shared<BannerView>(core, unitId, size, position);
}

// Dropping the last reference takes the strip off the screen even without a call to destroy, which
// leaves id_ at 0 so that nothing is removed twice.
BannerView::~BannerView() {
  if (auto core = core_.lock(); core && id_ != 0) core->removeBanner(id_);
}

void BannerView::loadAd(const AdRequest&) {
  auto core = core_.lock();
  if (!core) return;
  core->journal("load banner " + unitId_);
  if (destroyed_) return;
  // The pending load does not keep the view alive; an answer for a view that is gone or destroyed
  // is dropped without an event.
  std::weak_ptr<BannerView> weak = weak_from_this();
  core->fetch(AdFormat::Banner, unitId_, [weak](const AdFetchResult& r) {
    auto self = weak.lock();
    if (!self || self->destroyed_) return;
    // A failed refresh leaves the strip of the last successful load on the screen.
    if (!r.creative) return self->OnBannerAdLoadFailed.invoke(r.error);
    self->creative_ = *r.creative;
    if (auto c = self->core_.lock())
      self->id_ = c->showBanner(self->id_, self->size_, self->position_, *r.creative);
    self->OnBannerAdLoaded.invoke();
  });
}

void BannerView::destroy() {
  auto core = core_.lock();
  if (core) core->journal("destroy banner " + unitId_);
  if (destroyed_) return;
  destroyed_ = true;
  if (core && id_ != 0) core->removeBanner(id_);
  id_ = 0;
}

// The SDK.

MobileAds::MobileAds(World& world) : core_(std::make_shared<detail::AdsCore>(world)) {
  // The listener captures this, so the destructor has to remove it before the object goes.
  std::weak_ptr<detail::AdsCore> weak = core_;
  pauseListener_ = world.app().pauseChanged.add([this, weak](bool paused) {
    if (weak.lock()) appStateChanged.invoke(paused ? AppState::Background : AppState::Foreground);
  });
}

MobileAds::~MobileAds() {
  core_->world.app().pauseChanged.remove(pauseListener_);
  // Explicit, because others may still share the core at this point; waiting for its last owner
  // could let the backend's threads outlive the World they report to.
  core_->shutdown();
}

void MobileAds::setBackend(std::unique_ptr<AdsBackend> backend) {
  // The previous backend ends here. After a null one, the next use creates the server backend
  // again.
  core_->backend = std::move(backend);
}

const AdsSettings& MobileAds::settings() {
  return core_->ensureSettings();
}

void MobileAds::setRaiseAdEventsOnMainThread(bool on) {
  core_->journal(std::string("setRaiseAdEventsOnMainThread(") + (on ? "true" : "false") + ")");
  core_->mainThread = on;
}

bool MobileAds::raisesAdEventsOnMainThread() const {
  return core_->mainThread;
}

void MobileAds::initialize(std::function<void(InitializationStatus)> done) {
  core_->journal("initialize");
  bool start = false;
  std::optional<InitializationStatus> ready;
  {
    std::lock_guard lock(core_->initMutex);
    if (core_->init == detail::AdsCore::Init::Done) {
      ready = core_->initStatus;
    } else {
      // Any number of calls may wait for the one initialisation; the first call starts it, and
      // each callback gets the same status.
      if (done) core_->initWaiters.push_back(std::move(done));
      start = core_->init == detail::AdsCore::Init::NotStarted;
      core_->init = detail::AdsCore::Init::Pending;
    }
  }
  if (ready) {
    if (done) core_->deliver([done, status = *ready] { done(status); });
    return;
  }
  if (start) core_->startInitialization();
}

// True once the backend has answered, even if the status says the service is not ready.
bool MobileAds::initialized() const {
  std::lock_guard lock(core_->initMutex);
  return core_->init == detail::AdsCore::Init::Done;
}

const std::vector<std::string>& MobileAds::calls() const {
  return core_->calls;
}

int MobileAds::bannersOnScreen() const {
  int n = 0;
  // A strip destroyed from outside leaves its entry in the map with an empty reference, so live
  // references are counted instead of entries.
  for (auto& [id, go] : core_->banners) n += go.get() ? 1 : 0;
  return n;
}

std::shared_ptr<FullScreenAd> MobileAds::fullScreenAd() const {
  return core_->showing;
}

void MobileAds::closeFullScreen() {
  core_->endFullScreen(true);
}

void MobileAds::clickFullScreen() {
  core_->clickFullScreen();
}

bool MobileAds::consentFormOnScreen() const {
  return core_->consentOverlay.get() != nullptr;
}

void MobileAds::answerConsentForm(bool agree) {
  // Without this check an answer could be stored although no form had asked for one.
  if (consentFormOnScreen()) core_->answerConsent(agree);
}

void MobileAds::onStage(Stage s) {
  // Drives the reward countdown; the other stages need no work from the SDK.
  if (s == Stage::PlatformEvents) core_->frame();
}

}  // namespace motorua
