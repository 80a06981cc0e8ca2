/*
 * Registers each ad component under a string name, followed by the methods that can be called on
 * it by name. The strings are matched as written, "Interstial" included, so a C++ class can be
 * renamed freely while a changed string loses what refers to it.
 */
#include "ads/AdsTypes.h"

#include "ads/Banner.h"
#include "ads/GDPRScript.h"
#include "ads/Interstial.h"
#include "ads/LoadAd.h"
#include "ads/RagdollAd.h"
#include "ads/Rewarded.h"

namespace motorua {

void registerAdsTypes(TypeRegistry& types) {
  types.add<GDPRScript>("GDPRScript");
  types.method("GDPRScript", "LoadConsentForm", &GDPRScript::LoadConsentForm);
  types.add<LoadAd>("LoadAd");
  types.method("LoadAd", "LoadAppOpenAd", &LoadAd::LoadAppOpenAd);
  types.method("LoadAd", "ShowAppOpenAd", &LoadAd::ShowAppOpenAd);
  types.add<Banner>("Banner");
  types.method("Banner", "LoadBannerAd", &Banner::LoadBannerAd);
  types.method("Banner", "DestroyBannerAd", &Banner::DestroyBannerAd);
  types.add<Interstial>("Interstial");
  types.method("Interstial", "LoadInterstitialAd", &Interstial::LoadInterstitialAd);
  types.method("Interstial", "ShowInterstitialAd", &Interstial::ShowInterstitialAd);
  types.add<Rewarded>("Rewarded");
  types.method("Rewarded", "LoadRewardedAd", &Rewarded::LoadRewardedAd);
  // The void wrapper is registered here; the bool result of ShowRewardedAd is for C++ callers.
  types.method("Rewarded", "ShowRewardedAdVoid", &Rewarded::ShowRewardedAdVoid);
  types.add<RagdollAd>("RagdollAd");
}

}  // namespace motorua
