// The rewarded ad: loaded once per run and not retried after a failure, its scene events
// raised in binding order, and the reward given only when the user earned it.

#include "ads/RagdollAd.h"
#include "ads/Rewarded.h"
#include "ads/tests/AdsFixture.h"
#include "platform/ui/Ui.h"

namespace motorua::test {
namespace {

using RewardedAds = AdsDevice;

// The reward depends on watch time against a limit of 5 seconds: closing after 2 seconds gives
// none, closing after 6 gives one reward of 10. The closed event comes in both cases.
TEST_F(RewardedAds, TheRewardComesOnlyFromWatchingLongEnough) {
  script->standard.rewardSeconds = 5;
  script->standard.reward = {"moedas", 10};
  struct Case {
    double watch;  // seconds before the user closes the ad
    int rewards;
  };
  const Case cases[] = {{2, 0}, {6, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.watch);
    // The ad is loaded once per run and is used up by showing it, so each case gets a world of its
    // own. Both worlds talk to the same script.
    World w;
    registerAdsTypes(w.types());
    // The scripted backend has to be in place before the first frame, when the component starts
    // the SDK and loads.
    w.systemOrAdd<MobileAds>().setBackend(std::make_unique<ScriptedAdsBackend>(script));
    auto& r = w.createObject("Ads").addComponent<Rewarded>();
    int rewards = 0, closed = 0;
    float amount = 0;
    r.OnUserEarnedReward.addListener([&](Reward got) {
      ++rewards;
      amount = static_cast<float>(got.amount);
    });
    r.OnAdFullScreenContentClosed.addListener([&] { ++closed; });
    w.runFrames(3);
    ASSERT_TRUE(r.ShowRewardedAd());
    // The time passes in the world while the ad is on screen, so the case costs no real seconds of
    // waiting.
    w.runFor(c.watch);
    w.systemOrAdd<MobileAds>().closeFullScreen();
    w.runFrames(3);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(rewards, c.rewards) << "closing early earns nothing";
    // Without a reward the listener never ran and the amount is still its initial 0, so it is
    // checked only in the rewarded case.
    if (c.rewards) {
      EXPECT_EQ(amount, 10);
    }
  }
}

// Two components share one ad. The second shows what the shared load brought, and after that
// neither a reload nor a second showing happens.
TEST_F(RewardedAds, LoadedOnceAndShownOnceThenNothingIsLeftToShow) {
  place<Rewarded>("First");
  auto& second = place<Rewarded>("Second");
  world.runFrames(3);
  EXPECT_TRUE(logged("Rewarded ad loaded with response : scripted", LogLevel::Info));
  EXPECT_EQ(requestsOf(AdFormat::Rewarded), 1);
  EXPECT_TRUE(second.ShowRewardedAd()) << "any instance shows the shared ad";
  world.runFrames(2);
  sdk().closeFullScreen();
  world.runFrames(2);
  EXPECT_FALSE(second.ShowRewardedAd()) << "the same ad again: single-use";
  // The refused second call never reached the backend, which saw a single show.
  EXPECT_EQ(calls("show rewarded").size(), 1u);
  EXPECT_EQ(requestsOf(AdFormat::Rewarded), 1) << "never reloaded";
}

TEST_F(RewardedAds, AFailedLoadIsReportedOnceAndEveryShowFindsNothing) {
  script->failing[static_cast<int>(AdFormat::Rewarded)] = AdError{AdError::NetworkError, "down"};
  auto& r = place<Rewarded>();
  std::vector<std::string> errors;
  r.OnAdFailedToLoad.addListener([&](AdError e) { errors.push_back(e.text()); });
  world.runFrames(3);
  // A component that starts after the failure neither loads again nor reports again, so the list
  // still holds one error.
  place<Rewarded>("Later");
  world.runFrames(3);
  EXPECT_EQ(errors, (std::vector<std::string>{"code 2: down"}));
  EXPECT_TRUE(
      logged("Rewarded ad failed to load an ad with error : code 2: down", LogLevel::Error));
  // The log size is taken just before the two calls, so any line they add would show. An
  // interstitial in the same state does log an error.
  const size_t lines = world.log().entries().size();
  EXPECT_FALSE(r.ShowRewardedAd());
  r.ShowRewardedAdVoid();
  EXPECT_EQ(world.log().entries().size(), lines) << "nothing is logged";
  EXPECT_EQ(requestsOf(AdFormat::Rewarded), 1);
}

/// A scene object whose bound methods note that they ran.
struct Journal : Component {
  // Bound methods and run-time listeners write to the same list, which makes their relative order
  // visible.
  std::vector<std::string> seen;
  void Pause() { seen.push_back("Pause"); }
  void Mute() { seen.push_back("Mute"); }
};

TEST_F(RewardedAds, SceneBoundEventsRunInBindingOrder) {
  // Bound calls name their component and method as text, so both have to be registered under these
  // names before the event fires.
  world.types().add<Journal>("Journal");
  world.types().method("Journal", "Pause", &Journal::Pause);
  world.types().method("Journal", "Mute", &Journal::Mute);
  GameObject& target = world.createObject("Target");
  auto& journal = target.addComponent<Journal>();
  auto& r = place<Rewarded>();
  // Bound as Mute then Pause, the reverse of how they were registered, so the expected order can
  // only come from the bindings.
  for (const char* method : {"Mute", "Pause"}) {
    PersistentCall call;
    call.target = &target;
    call.component = "Journal";
    call.method = method;
    r.OnAdFullScreenContentOpened.persistentCalls().push_back(call);
  }
  r.OnAdFullScreenContentOpened.addListener([&] { journal.seen.push_back("listener"); });
  r.OnAdImpressionRecorded.addListener([&] { journal.seen.push_back("impression"); });
  world.runFrames(3);
  ASSERT_TRUE(r.ShowRewardedAd());
  world.runFrames(2);
  // Bound calls run first, then the listener added in code. The impression is a separate event
  // that follows the opened one.
  EXPECT_EQ(journal.seen, (std::vector<std::string>{"Mute", "Pause", "listener", "impression"}));
}

TEST_F(RewardedAds, TheCloseButtonOnTheScreenEndsTheAd) {
  world.systemOrAdd<Input>().setScreenSize({1280, 720});
  auto& r = place<Rewarded>();
  int closed = 0;
  r.OnAdFullScreenContentClosed.addListener([&] { ++closed; });
  world.runFrames(3);
  ASSERT_TRUE(r.ShowRewardedAd());
  // The overlay needs a frame before its close button can be found by path.
  world.frame();
  auto click = world.systemOrAdd<Ui>().click("MobileAds/FullScreen/Close");
  ASSERT_TRUE(click) << click.error();
  world.runFrames(3);
  EXPECT_FALSE(sdk().fullScreenAd());
  EXPECT_EQ(closed, 1);
}

// The counter goes back to 0 only when it equals the limit: 3 of 3 becomes 0, 2 stays 2, and 5,
// already past the limit, stays 5.
TEST(RagdollAdCounter, WrapsAtItsLimit) {
  struct Case {
    int limit, fall, after;
  };
  const Case cases[] = {{0, 0, 0}, {3, 3, 0}, {3, 2, 2}, {3, 5, 5}};
  for (const Case& c : cases) {
    World w;
    GameObject& go = w.createObject("Ragdoll");
    auto& rewarded = go.addComponent<Rewarded>();
    auto& counter = go.addComponent<RagdollAd>();
    w.systemOrAdd<MobileAds>().setBackend(
        std::make_unique<ScriptedAdsBackend>(std::make_shared<AdScript>()));
    counter.Limit = c.limit;
    counter.amountFall = c.fall;
    w.frame();
    EXPECT_EQ(counter.amountFall, c.after);
    // The counter found the Rewarded component on its own game object; nothing assigned it.
    EXPECT_EQ(counter.r.get(), &rewarded);
  }
}

}  // namespace
}  // namespace motorua::test
