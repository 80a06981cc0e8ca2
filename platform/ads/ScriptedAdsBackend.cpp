/*
 * Answers ad, consent and initialisation requests from a script the test can change at any time. A
 * request is recorded first, then either answered at once or parked; a parked one takes its answer
 * when it is released, so changes to the script in between count.
 */
#include "platform/ads/ScriptedAdsBackend.h"

namespace motorua {

namespace {
// The per-format arrays hold four entries, so a format's value must lie between 0 and 3.
int slot(AdFormat f) {
  return static_cast<int>(f);
}
}  // namespace

void AdScript::queueAd(AdFormat f, Creative c) {
  AdFetchResult r;
  r.creative = std::move(c);
  queued[slot(f)].push_back(std::move(r));
}

void AdScript::queueFailure(AdFormat f, AdError e) {
  AdFetchResult r;
  r.error = std::move(e);
  queued[slot(f)].push_back(std::move(r));
}

// Queued answers win even while `failing` is set. They and failures leave the serial alone, so the
// first fresh ad is "scripted-1" however many came before.
AdFetchResult AdScript::answer(const AdFetch& request) {
  auto& q = queued[slot(request.format)];
  if (!q.empty()) {
    AdFetchResult r = std::move(q.front());
    q.pop_front();
    return r;
  }
  AdFetchResult r;
  if (failing[slot(request.format)]) {
    r.error = *failing[slot(request.format)];
    return r;
  }
  Creative c = standard;
  c.adId = "scripted-" + std::to_string(++served);
  if (c.headline.empty()) c.headline = "Anúncio de teste";
  c.personalized = !request.nonPersonalized;
  c.responseInfo = "scripted " + std::string(formatName(request.format)) + " " + c.adId;
  r.creative = std::move(c);
  return r;
}

void AdScript::release() {
  while (!held.empty()) {
    // The entry leaves the queue before its callback runs, since the callback may fetch again;
    // while `hold` is set, that request joins the end and is answered by this same loop.
    auto [request, done] = std::move(held.front());
    held.pop_front();
    done(answer(request));
  }
}

void AdScript::releaseInitialization() {
  if (auto done = std::move(pendingInitialization)) {
    // A moved-from std::function has an unspecified value, so it is cleared explicitly to keep a
    // second release from calling it again.
    pendingInitialization = nullptr;
    done({initializationReady, initializationReady ? "scripted" : "scripted failure"});
  }
}

void ScriptedAdsBackend::initialize(std::function<void(InitializationStatus)> done) {
  ++script_->initializations;
  script_->pendingInitialization = std::move(done);
  if (!script_->holdInitialization) script_->releaseInitialization();
}

void ScriptedAdsBackend::fetch(const AdFetch& request, std::function<void(AdFetchResult)> done) {
  script_->requests.push_back(request);
  if (script_->hold) {
    script_->held.emplace_back(request, std::move(done));
    return;
  }
  done(script_->answer(request));
}

void ScriptedAdsBackend::lookUpConsent(std::function<void(ConsentLookup)> done) {
  ConsentLookup r;
  if (script_->consentFailure)
    r.error = *script_->consentFailure;
  else
    r.geography = script_->geography;
  done(r);
}

}  // namespace motorua
