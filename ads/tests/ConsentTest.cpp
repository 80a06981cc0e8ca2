// The consent flow: updated at every start, a form loaded when one is available, shown only
// while consent is required, and a fresh one loaded after each showing.

#include "ads/GDPRScript.h"
#include "ads/tests/AdsFixture.h"
#include "platform/ads/Consent.h"

namespace motorua::test {
namespace {

using Consent = AdsDevice;

// Runs the whole chain once per case and counts the form's loads and shows, which tell where the
// chain stopped.
TEST_F(Consent, ScriptedFlowsEndWhereTheStatusSays) {
  struct Case {
    const char* name;
    ConsentGeography geography;
    bool lookupFails;
    bool userAnswers;  // the user answers every form shown
    int loads, shows;
    const char* error;  // logged as an error, "" for none
  };
  // In the last case the first load finds consent required and shows the form, the answer triggers
  // a second load, and the status then stops the chain: 2 loads, 1 show. A failed update returns
  // before any load, hence 0 and 0.
  const Case cases[] = {
      {"update fails", ConsentGeography::Eea, true, false, 0, 0, "consent information"},
      {"outside the EEA: no form", ConsentGeography::NotEea, false, false, 0, 0, ""},
      {"required: shown, answered, one more load", ConsentGeography::Eea, false, true, 2, 1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new World per case starts with an empty call list, log and consent state; it needs its own
    // type registration, as the fixture's covers only its own `world`.
    World w;
    registerAdsTypes(w.types());
    auto s = std::make_shared<AdScript>();
    s->geography = c.geography;
    if (c.lookupFails) s->consentFailure = "no network";
    MobileAds& sdk = w.systemOrAdd<MobileAds>();
    sdk.setBackend(std::make_unique<ScriptedAdsBackend>(s));
    w.createObject("Consent").addComponent<GDPRScript>();
    // The steps are answered over several frames, so the form is looked for after each one and
    // answered only while it is up.
    for (int i = 0; i < 10; ++i) {
      w.frame();
      if (c.userAnswers && sdk.consentFormOnScreen()) sdk.answerConsentForm(true);
    }
    int loads = 0, shows = 0;
    for (const auto& call : sdk.calls()) {
      loads += call == "consent form load";
      shows += call == "consent form show";
    }
    EXPECT_EQ(loads, c.loads);
    EXPECT_EQ(shows, c.shows);
    EXPECT_FALSE(sdk.consentFormOnScreen());
    // Tests the first character, which is the terminator when no error is expected.
    if (*c.error) {
      EXPECT_TRUE(w.log().contains(c.error, LogLevel::Error));
    } else {
      EXPECT_FALSE(w.log().contains("code", LogLevel::Error));
    }
  }
}

TEST_F(Consent, TheFormStaysUpUntilAnsweredAndTheAnswerLastsAcrossStarts) {
  script->geography = ConsentGeography::Eea;
  auto& gdpr = place<GDPRScript>();
  world.runFrames(5);
  ASSERT_TRUE(sdk().consentFormOnScreen()) << "required: the loaded form is shown at once";
  EXPECT_EQ(ConsentInformation::consentStatus(world), ConsentStatus::Required);
  // The consent flow alone asks for no ads.
  EXPECT_TRUE(script->requests.empty());
  world.runFrames(30);
  EXPECT_TRUE(sdk().consentFormOnScreen()) << "nothing answers for the user";
  // One show over 35 frames: an open form isn't shown again while it waits.
  EXPECT_EQ(calls("consent form show").size(), 1u);
  ASSERT_TRUE(gdpr._consentForm);

  // A refusal also ends as Obtained below: the status says that the user answered, not what the
  // answer was.
  sdk().answerConsentForm(false);
  world.runFrames(5);
  EXPECT_EQ(ConsentInformation::consentStatus(world), ConsentStatus::Obtained);
  // One load at the start and one from OnShowForm after the answer.
  EXPECT_EQ(calls("consent form load").size(), 2u);
  EXPECT_EQ(calls("consent form show").size(), 1u) << "obtained: the fresh form stays unshown";

  // A later start (the ads-settings button reloads the scene) updates again and finds the
  // answer kept: no form goes up.
  world.destroy(gdpr.gameObject());
  // The new component runs in the same World, so the SDK's call list goes on growing: the 2
  // updates below are one per start. `gdpr` must not be used from here on.
  place<GDPRScript>("Consent again");
  world.runFrames(5);
  EXPECT_EQ(calls("consent update").size(), 2u) << "the information is updated at every start";
  EXPECT_FALSE(sdk().consentFormOnScreen());
}

TEST_F(Consent, DebugGeographyReachesOnlyListedTestDevices) {
  script->geography = ConsentGeography::NotEea;
  // The unlisted device goes first, so its NotRequired can't come from the listed round's debug
  // setting.
  for (bool listed : {false, true}) {
    SCOPED_TRACE(listed ? "listed" : "not listed");
    ConsentRequestParameters p;
    p.debugSettings.debugGeography = DebugGeography::Eea;
    p.debugSettings.testDeviceHashedIds = {listed ? ConsentInformation::testDeviceId(world) : ""};
    bool done = false;
    // The callback writes to locals by reference, so the frames below must deliver it before this
    // round ends.
    ConsentInformation::update(world, p, [&](std::optional<FormError> e) {
      EXPECT_FALSE(e);
      done = true;
    });
    world.runFrames(2);
    // The status means something only once the update has finished.
    ASSERT_TRUE(done);
    EXPECT_EQ(ConsentInformation::consentStatus(world),
              listed ? ConsentStatus::Required : ConsentStatus::NotRequired);
  }
}

TEST_F(Consent, AdsStayNonPersonalisedUntilTheUserAgrees) {
  script->geography = ConsentGeography::Eea;
  // Loads one ad and returns the flag sent with the newest request; the ad itself is ignored.
  auto loadOne = [&] {
    InterstitialAd::load(world, "unit", AdRequest{}, [](auto, auto) {});
    world.runFrames(2);
    return script->requests.back().nonPersonalized;
  };
  // GDPRScript doesn't start the ads SDK and no ad component is placed here, so the test does it.
  sdk().setRaiseAdEventsOnMainThread(true);
  sdk().initialize(nullptr);
  EXPECT_TRUE(loadOne()) << "no answer yet";
  place<GDPRScript>();
  world.runFrames(3);
  // The three frames before this bring the form up, as there must be one to answer.
  sdk().answerConsentForm(true);
  world.runFrames(3);
  EXPECT_FALSE(loadOne()) << "agreed to personalised ads";
}

}  // namespace
}  // namespace motorua::test
