/*
 * Keeps one interstitial per World in a system, so the ad outlives the scene whose component
 * loaded it. A load empties the slot, fills it when the ad arrives and hangs handlers on that ad
 * which start the next load on closing or failure. Those handlers carry the unit id and World with
 * them and use the component only to raise scene events.
 */
#include "ads/Interstial.h"

#include "platform/core/World.h"

namespace motorua {

namespace {

struct InterstitialSlot : WorldSystem {
  explicit InterstitialSlot(World&) {}
  Interstial::Shared shared;
};

/// The load of one instance with the settings it had then: the ad's handlers use them for the
/// next load even after that instance has gone with its scene.
void load(World& world, Ref<Interstial> owner, std::string unit, bool isOnEditor) {
  if (isOnEditor) return;
  auto& slot = Interstial::shared(world).ad;
  // The old ad goes before the request is made, so the slot is empty while one is pending and
  // showing then logs "not ready".
  if (slot) slot->destroy();
  slot.reset();
  InterstitialAd::load(
      world, unit, AdRequest{},
      [&world, owner, unit](std::shared_ptr<InterstitialAd> ad, std::optional<AdError> error) {
        // The next load hangs on a loaded ad's handlers, so a failed load ends the chain until
        // LoadInterstitialAd is called.
        if (!ad || error) {
          world.log().error("interstitial ad failed to load an ad with error : " +
                            (error ? error->text() : ""));
          return;
        }
        world.log().info("Interstitial ad loaded with response : " + ad->responseInfo());
        Interstial::shared(world).ad = ad;
        Interstial* o = owner.get();
        if (o && !o->isDestroyed()) o->forward(*ad, *o, AdSceneEvents::Forward::UpToOpened);
        auto alive = [owner]() -> Interstial* {
          Interstial* i = owner.get();
          return i && !i->isDestroyed() ? i : nullptr;
        };
        ad->OnAdFullScreenContentClosed.add([&world, owner, unit, alive] {
          // With the owner gone only the scene event is skipped; the reload still happens.
          if (Interstial* i = alive()) i->OnAdFullScreenContentClosed.invoke(world, i);
          load(world, owner, unit, false);
        });
        ad->OnAdFullScreenContentFailed.add([&world, owner, unit, alive](AdError e) {
          if (Interstial* i = alive()) i->OnAdFullScreenContentFailed.invoke(world, i, e);
          load(world, owner, unit, false);
        });
      });
}

}  // namespace

Interstial::Shared& Interstial::shared(World& world) {
  return world.systemOrAdd<InterstitialSlot>().shared;
}

void Interstial::reflect(Reflector& r) {
  r.field("_adUnitId", _adUnitId);
  r.field("isOnEditor", isOnEditor);
  AdSceneEvents::reflect(r);
}

void Interstial::onStart() {
  startAdsSdk(world(), nullptr);
  Shared& s = shared(world());
  if (!s.loaded) LoadInterstitialAd();
  // Records that an instance has started, not that an ad arrived: later instances don't load at
  // their start even when the first load failed.
  s.loaded = true;
}

void Interstial::LoadInterstitialAd() {
  if (isOnEditor) return;
  load(world(), Ref<Interstial>(this), adUnitFor(world(), _adUnitId, AdFormat::Interstitial),
       isOnEditor);
}

void Interstial::ShowInterstitialAd() {
  if (isOnEditor) return;
  auto& ad = shared(world()).ad;
  if (ad && ad->canShow())
    ad->show();
  else
    log().error("Interstitial ad is not ready yet.");
}

}  // namespace motorua
