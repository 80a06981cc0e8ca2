/*
 * Decides whether the user must be asked for consent, asks, and keeps the answer. An update loads
 * the stored answer, looks up the geography and derives the status from the two; a form can then
 * be loaded and shown, and its buttons store the answer and derive the status again. All of this
 * state lives in the World's AdsCore, which callbacks hold weakly so that an answer arriving after
 * its end is dropped. Results go through post, so a caller gets its callback after its own call
 * has returned.
 */
#include "platform/ads/Consent.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>

#include "platform/ads/detail/AdsCore.h"
#include "platform/core/AtomicWrite.h"
#include "platform/ui/Button.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"

namespace motorua {

std::string FormError::text() const {
  return "code " + std::to_string(code) + ": " + message;
}

namespace detail {

namespace {

// Each digit takes the low four bits of a random number, an index from 0 to 15, so the id is 32
// hexadecimal digits or 128 bits.
std::string newDeviceId() {
  std::random_device rd;
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string id;
  for (int i = 0; i < 32; ++i) id.push_back(kHex[rd() & 15]);
  return id;
}

GameObject& box(World& w, GameObject& parent, const std::string& name, Vec2 position, Vec2 size,
                Color color) {
  GameObject& go =
      element(w, parent, name, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, position, size);
  go.addComponent<Image>().color = color;
  return go;
}

}  // namespace

// Runs once per core and must come before deviceId, answered or personalized is used. A missing or
// damaged file does not parse to an object, so the device then counts as new: unanswered, with a
// fresh id.
void AdsCore::loadConsent() {
  if (consentLoaded) return;
  consentLoaded = true;
  const std::string& prefs = world.options().prefsPath;
  if (!prefs.empty()) consentFile = prefs + ".consent";
  if (!consentFile.empty()) {
    std::ifstream in(consentFile);
    std::stringstream text;
    text << in.rdbuf();
    auto j = nlohmann::json::parse(text.str(), nullptr, false);
    if (j.is_object()) {
      deviceId = j.value("deviceId", std::string());
      answered = j.value("answered", false);
      personalized = j.value("personalized", false);
    }
  }
  if (deviceId.empty()) {
    // Saved at once, so an id that has been copied into a test-device list still matches at the
    // next start.
    deviceId = newDeviceId();
    saveConsent();
  }
}

void AdsCore::saveConsent() {
  // Without a preference path nothing is written, and the id and the answer last as long as this
  // core.
  if (consentFile.empty()) return;
  nlohmann::json j = {
      {"deviceId", deviceId}, {"answered", answered}, {"personalized", personalized}};
  if (auto r = writeFileAtomically(consentFile, j.dump(), 0600); !r)
    world.log().warning("ads: the consent answer cannot be kept: " + r.error());
}

// Obtained means that the user has answered, not that they agreed: a refusal in the EEA gives
// Obtained too, with personalized false. Until a geography is known the status stays as it was.
void AdsCore::recomputeStatus() {
  if (!geography) return;
  if (*geography == ConsentGeography::Eea)
    status = answered ? ConsentStatus::Obtained : ConsentStatus::Required;
  else
    status = ConsentStatus::NotRequired;
}

// The answer is stored and the status updated before the callback is posted, so the callback
// already reads the new state. The callback is taken out of its member first and so runs once.
void AdsCore::answerConsent(bool agree) {
  answered = true;
  personalized = agree;
  saveConsent();
  recomputeStatus();
  removeObject(consentOverlay);
  if (auto done = std::move(onConsentAnswered)) {
    onConsentAnswered = nullptr;
    post([done] { done(std::nullopt); });
  }
}

void AdsCore::openConsentForm(std::function<void(std::optional<FormError>)> done) {
  // The overlay is stretched over the whole canvas and offers no way out but its two buttons. Both
  // are 200 wide and centred at -110 and 110, so they span -210 to -10 and 10 to 210 and leave a
  // gap of 20.
  GameObject& r = ensureRoot();
  GameObject& o = element(world, r, "ConsentForm", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
  o.addComponent<Image>().color = {0.02f, 0.02f, 0.04f, 0.92f};
  GameObject& panel = box(world, o, "Panel", {0, 0}, {480, 260}, {0.97f, 0.97f, 0.97f, 1});
  const Color ink{0.1f, 0.1f, 0.12f, 1};
  label(world, panel, "Text", "Sua privacidade", 24, {0, 95}, {440, 40}, ink);
  label(world, panel, "Text",
        "Usamos anúncios para manter o jogo gratuito.\nPodemos usar seus dados para "
        "personalizar os anúncios?",
        15, {0, 25}, {440, 80}, ink);
  std::weak_ptr<AdsCore> weak = weak_from_this();
  GameObject& agree = box(world, panel, "Consent", {-110, -80}, {200, 44}, {0.2f, 0.5f, 0.95f, 1});
  agree.addComponent<Button>().onClick.addListener([weak] {
    if (auto s = weak.lock()) s->answerConsent(true);
  });
  label(world, agree, "Text", "Consentir", 16, {0, 0}, {200, 44}, Color::white());
  GameObject& refuse = box(world, panel, "Refuse", {110, -80}, {200, 44}, {0.8f, 0.8f, 0.82f, 1});
  refuse.addComponent<Button>().onClick.addListener([weak] {
    if (auto s = weak.lock()) s->answerConsent(false);
  });
  label(world, refuse, "Text", "Não consentir", 16, {0, 0}, {200, 44}, ink);
  // This reference marks a form as being up: show refuses a second form while it is set, and new
  // banners are placed beneath it.
  consentOverlay = &o;
  onConsentAnswered = std::move(done);
}

}  // namespace detail

void ConsentInformation::update(World& world, const ConsentRequestParameters& params,
                                UpdateCallback done) {
  auto core = detail::coreOf(world);
  core->journal("consent update");
  // Must precede the comparison with the listed test ids and the new status, which depend on the
  // stored id and the stored answer.
  core->loadConsent();
  if (!core->deviceIdLogged) {
    core->deviceIdLogged = true;
    world.log().info("ads: this device's consent test id is " + core->deviceId);
  }
  core->underAge = params.tagForUnderAgeOfConsent;
  // Debug settings are for the listed test devices only; every other device gets its own
  // geography.
  std::optional<ConsentGeography> forced;
  const auto& debug = params.debugSettings;
  if (debug.debugGeography != DebugGeography::Disabled)
    for (const auto& id : debug.testDeviceHashedIds)
      if (!id.empty() && id == core->deviceId)
        forced = debug.debugGeography == DebugGeography::Eea ? ConsentGeography::Eea
                                                             : ConsentGeography::NotEea;
  std::weak_ptr<detail::AdsCore> weak = core;
  // A plain pointer is enough to reach post, because the backend is ended before the core is. The
  // posted work may run later still, so it locks the weak pointer.
  detail::AdsCore* self = core.get();
  // The consent flow may start before any ad component has set the main-thread option, and
  // its callbacks touch the scene: they always come on the main thread.
  core->ensureBackend().lookUpConsent([self, weak, forced, done](ConsentLookup lookup) {
    self->post([weak, forced, done, lookup] {
      auto c = weak.lock();
      if (!c) return;
      // A forced geography wins even when the lookup fails. With neither, the caller gets error 2,
      // and the geography and status of an earlier update stay in place.
      if (!lookup.geography && !forced) {
        if (done) done(FormError{2, "consent information unavailable: " + lookup.error});
        return;
      }
      c->geography = forced ? *forced : *lookup.geography;
      c->recomputeStatus();
      if (done) done(std::nullopt);
    });
  });
}

bool ConsentInformation::isConsentFormAvailable(World& world) {
  auto core = detail::coreOf(world);
  // False until an update has succeeded, since an empty geography equals no value. An answer
  // already given does not make the form unavailable, so the user can be asked again.
  return core->geography == ConsentGeography::Eea && !core->underAge;
}

ConsentStatus ConsentInformation::consentStatus(World& world) {
  return detail::coreOf(world)->status;
}

std::string ConsentInformation::testDeviceId(World& world) {
  auto core = detail::coreOf(world);
  core->loadConsent();
  return core->deviceId;
}

void ConsentForm::load(World& world, LoadCallback done) {
  auto core = detail::coreOf(world);
  core->journal("consent form load");
  std::weak_ptr<detail::AdsCore> weak = core;
  // Availability is settled at the time of the call; an update that finishes before the callback
  // runs does not change this result.
  const bool available = ConsentInformation::isConsentFormAvailable(world);
  core->post([weak, available, done] {
    if (!weak.lock() || !done) return;
    if (!available) return done(nullptr, FormError{1, "no consent form is available"});
    done(std::make_shared<ConsentForm>(weak), std::nullopt);
  });
}

void ConsentForm::show(ShowCallback done) {
  auto core = core_.lock();
  if (!core) return;
  core->journal("consent form show");
  std::optional<FormError> refused;
  if (shown_)
    refused = FormError{3, "this consent form has already been shown"};
  else if (core->consentOverlay.get())
    refused = FormError{3, "another consent form is being shown"};
  if (refused) {
    core->post([done, e = *refused] {
      if (done) done(e);
    });
    return;
  }
  // Set once the form is accepted, so a form refused because another one was up can still be shown
  // later.
  shown_ = true;
  core->openConsentForm(std::move(done));
}

}  // namespace motorua
