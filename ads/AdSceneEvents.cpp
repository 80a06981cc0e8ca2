/*
 * Starts the ads SDK, chooses unit ids and carries a loaded ad's events to the bindings of the
 * component that asked for it. forward() hangs one toOwner handler on the ad per event, and each
 * handler looks up its owner again when it fires, so an ad may go on raising events after that
 * owner has gone.
 */
#include "ads/AdSceneEvents.h"

namespace motorua {

void startAdsSdk(World& world, std::function<void(InitializationStatus)> done) {
  MobileAds& sdk = world.systemOrAdd<MobileAds>();
  sdk.setRaiseAdEventsOnMainThread(true);
  sdk.initialize(std::move(done));
}

std::string adUnitFor(World& world, const std::string& sceneValue, AdFormat format) {
  if (!sceneValue.empty()) return sceneValue;
  return world.systemOrAdd<MobileAds>().settings().unitFor(format);
}

void AdSceneEvents::reflect(Reflector& r) {
  r.field("OnAdPaid", OnAdPaid);
  r.field("OnAdImpressionRecorded", OnAdImpressionRecorded);
  r.field("OnAdClicked", OnAdClicked);
  r.field("OnAdFullScreenContentOpened", OnAdFullScreenContentOpened);
  r.field("OnAdFullScreenContentClosed", OnAdFullScreenContentClosed);
  r.field("OnAdFullScreenContentFailed", OnAdFullScreenContentFailed);
}

namespace {

/// Runs `fn` on the owner's events while the owner lives.
template <class... A>
auto toOwner(Component& owner, AdSceneEvents& events, BoundEvent<A...> AdSceneEvents::*event) {
  // `ev` is a raw pointer, good only while its component lives. Callers pass the AdSceneEvents
  // base of the owner itself, so the Ref check must come before `ev` is touched.
  return [ref = Ref<Component>(&owner), ev = &events, event](A... args) {
    Component* c = ref.get();
    if (!c || c->isDestroyed()) return;
    (ev->*event).invoke(c->world(), c, args...);
  };
}

}  // namespace

void AdSceneEvents::forward(FullScreenAd& ad, Component& owner, Forward which) {
  ad.OnAdPaid.add(toOwner(owner, *this, &AdSceneEvents::OnAdPaid));
  ad.OnAdImpressionRecorded.add(toOwner(owner, *this, &AdSceneEvents::OnAdImpressionRecorded));
  ad.OnAdClicked.add(toOwner(owner, *this, &AdSceneEvents::OnAdClicked));
  ad.OnAdFullScreenContentOpened.add(
      toOwner(owner, *this, &AdSceneEvents::OnAdFullScreenContentOpened));
  // Interstial stops here because it adds its own closed and failed handlers, which raise the
  // scene event and then load again; adding these two as well would raise each event twice.
  if (which == Forward::UpToOpened) return;
  ad.OnAdFullScreenContentClosed.add(
      toOwner(owner, *this, &AdSceneEvents::OnAdFullScreenContentClosed));
  ad.OnAdFullScreenContentFailed.add(
      toOwner(owner, *this, &AdSceneEvents::OnAdFullScreenContentFailed));
}

}  // namespace motorua
