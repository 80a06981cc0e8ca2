// The SDK start-up every ad component does: the main-thread option before each initialisation,
// loads that wait for the initialisation instead of failing, every callback on the main thread,
// and an ad destroyed from inside its own event.

#include <thread>

#include "ads/Banner.h"
#include "ads/Interstial.h"
#include "ads/LoadAd.h"
#include "ads/Rewarded.h"
#include "ads/tests/AdsFixture.h"

namespace motorua::test {
namespace {

using SdkStart = AdsDevice;

// With the initialisation held back, each of the four components still makes its two start-up
// calls, eight in all. The loads stay queued until the release, then all four go out.
TEST_F(SdkStart, FourComponentsInitialiseFourTimesAndTheirLoadsWaitForTheFirst) {
  script->holdInitialization = true;
  GameObject& go = world.createObject("Ads");
  go.addComponent<LoadAd>();
  go.addComponent<Banner>();
  go.addComponent<Interstial>();
  go.addComponent<Rewarded>();
  world.runFrames(5);
  std::vector<std::string> start;
  // Other SDK calls are filtered out, so what remains must alternate strictly: the option, then
  // the initialisation, once per component.
  for (const auto& c : sdk().calls())
    if (c == "initialize" || c.starts_with("setRaise")) start.push_back(c);
  ASSERT_EQ(start.size(), 8u);
  for (size_t i = 0; i < start.size(); i += 2) {
    EXPECT_EQ(start[i], "setRaiseAdEventsOnMainThread(true)");
    EXPECT_EQ(start[i + 1], "initialize");
  }
  EXPECT_EQ(script->initializations, 1) << "the SDK starts once however often it is asked";
  EXPECT_TRUE(script->requests.empty()) << "loads wait for the initialisation";
  EXPECT_FALSE(logged("failed", LogLevel::Error)) << "... and do not fail meanwhile";
  EXPECT_FALSE(logged("ADS INITIALIZED!!!!!", LogLevel::Info));

  // Nothing was requested during the five held frames, so the four requests counted below all come
  // after this call.
  script->releaseInitialization();
  world.runFrames(3);
  EXPECT_EQ(script->requests.size(), 4u) << "app-open, banner, interstitial, rewarded";
  EXPECT_EQ(world.log().count("ADS INITIALIZED!!!!!"), 1u) << "LoadAd's callback alone logs";
  EXPECT_EQ(sdk().bannersOnScreen(), 1);
}

// Uses the SDK without any component and notes each callback in one list, checking its thread as
// it arrives.
TEST_F(SdkStart, EveryCallbackAndEventComesOnTheMainThreadAtAFramesStart) {
  sdk().setRaiseAdEventsOnMainThread(true);
  const auto main = std::this_thread::get_id();
  std::vector<std::string> seen;
  auto note = [&](const std::string& what) {
    EXPECT_EQ(std::this_thread::get_id(), main) << what;
    seen.push_back(what);
  };
  sdk().initialize([&](InitializationStatus) { note("initialized"); });
  std::shared_ptr<RewardedAd> ad;
  RewardedAd::load(world, "unit", AdRequest{}, [&](auto a, auto) {
    note("loaded");
    ad = a;
  });
  EXPECT_TRUE(seen.empty()) << "nothing is called back inside the call that asked";
  world.runFrames(2);
  ASSERT_TRUE(ad);
  // The handlers are attached between loading and showing, so no event of the showing can be
  // missed.
  ad->OnAdFullScreenContentOpened.add([&] { note("opened"); });
  ad->OnAdFullScreenContentClosed.add([&] { note("closed"); });
  ad->show([&](Reward) { note("earned"); });
  // The two entries are the initialisation and the load; show() has returned without raising
  // anything itself.
  EXPECT_EQ(seen.size(), 2u) << "the opened event waits for the next frame";
  world.runFrames(2);
  sdk().closeFullScreen();
  world.runFrames(2);
  // The reward is given while the ad is still open, so it comes before the closed event.
  EXPECT_EQ(seen,
            (std::vector<std::string>{"initialized", "loaded", "opened", "earned", "closed"}));
}

// The opened handler destroys the ad and drops the test's handle while that event is still being
// raised. The impression that would normally follow must not arrive.
TEST_F(SdkStart, AnAdDestroyedInsideItsOwnEventRaisesNothingMore) {
  sdk().setRaiseAdEventsOnMainThread(true);
  std::shared_ptr<InterstitialAd> ad;
  // The callback and the handler both capture the handle by reference, so resetting it inside the
  // event really lets go of the ad.
  InterstitialAd::load(world, "unit", AdRequest{}, [&](auto a, auto) { ad = a; });
  world.runFrames(2);
  ASSERT_TRUE(ad);
  std::vector<std::string> seen;
  ad->OnAdFullScreenContentOpened.add([&] {
    seen.push_back("opened");
    ad->destroy();  // the game's last handle goes inside the ad's own event
    ad.reset();
  });
  ad->OnAdImpressionRecorded.add([&] { seen.push_back("impression"); });
  ad->OnAdFullScreenContentClosed.add([&] { seen.push_back("closed"); });
  ad->show();
  world.runFrames(3);
  EXPECT_EQ(seen, (std::vector<std::string>{"opened"}));
  EXPECT_FALSE(sdk().fullScreenAd()) << "a destroyed ad leaves the screen";
  EXPECT_TRUE(world.app().hasFocus()) << "and gives the focus back";
}

}  // namespace
}  // namespace motorua::test
