// The ads SDK against the real motorua-services on loopback: test ads load and show, a server
// told to fail gives the failure events, and the main-thread option decides where callbacks
// run.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "platform/ads/Consent.h"
#include "platform/ads/MobileAds.h"
#include "platform/ads/ServerAdsBackend.h"
#include "testkit/ServicesProcess.h"

namespace motorua {
namespace {

using motorua::test::ScratchDir;
using motorua::test::ServicesProcess;

// Each test starts its own server and World as locals, so both are gone before the fixture removes
// the scratch directory the server was given.
class ServerAds : public ::testing::Test {
 protected:
  // Passes `args` on to the server's command line. A failed start is recorded with the process's
  // first output line, but the test goes on, because gtest's fatal ASSERT macros only work in
  // functions that return void.
  std::unique_ptr<ServicesProcess> start(std::vector<std::string> args = {}) {
    auto s = std::make_unique<ServicesProcess>(MOTORUA_SERVICES_BINARY, dir.path.string(), args);
    EXPECT_TRUE(s->started()) << s->firstLine();
    return s;
  }
  /// An SDK whose ads come from `server`.
  MobileAds& sdkOn(World& w, const ServicesProcess& server) {
    AdsSettings settings;
    settings.servicesUrl = server.baseUrl();
    settings.requestTimeout = 5;
    MobileAds& sdk = w.systemOrAdd<MobileAds>();
    // The backend has to be in place before the first load, so that every request of the test goes
    // to this server's address.
    sdk.setBackend(std::make_unique<ServerAdsBackend>(settings));
    return sdk;
  }
  /// Runs frames until `done` holds, for at most 10 s of real time.
  static bool pumpUntil(World& w, const std::function<bool()>& done) {
    // The steady clock keeps the limit right even if the system time is changed during the run.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The condition is tested before the clock and before a frame, so a condition that already
    // holds runs no frame at all.
    while (!done()) {
      if (std::chrono::steady_clock::now() > until) return false;
      w.frame();
      // The short sleep leaves the server process and the SDK's own thread time to work between
      // frames.
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
  }
  ScratchDir dir{"ads"};
};

TEST_F(ServerAds, InterstitialAndRewardedLoadAndShowWithEveryCallbackOnTheMainThread) {
  auto server = start();
  World w;
  MobileAds& sdk = sdkOn(w, *server);
  // Must come before the calls below, since their callbacks are the ones checked for the main
  // thread.
  sdk.setRaiseAdEventsOnMainThread(true);
  const auto main = std::this_thread::get_id();
  // The SDK callbacks in this test each add the thread they run on; the loop at the end compares
  // them with the test's thread.
  std::vector<std::thread::id> threads;
  bool initialized = false;
  sdk.initialize([&](InitializationStatus s) {
    threads.push_back(std::this_thread::get_id());
    initialized = s.ready;
  });
  std::shared_ptr<InterstitialAd> interstitial;
  std::shared_ptr<RewardedAd> rewarded;
  InterstitialAd::load(w, "motorua-test/interstitial", AdRequest{}, [&](auto ad, auto error) {
    threads.push_back(std::this_thread::get_id());
    EXPECT_FALSE(error) << error->text();
    interstitial = ad;
  });
  RewardedAd::load(w, "motorua-test/rewarded", AdRequest{}, [&](auto ad, auto error) {
    threads.push_back(std::this_thread::get_id());
    EXPECT_FALSE(error) << error->text();
    rewarded = ad;
  });
  // Waits for both ads because the two answers may come in either order. Initialization is not
  // waited for, but is expected to have finished by then.
  ASSERT_TRUE(pumpUntil(w, [&] { return interstitial && rewarded; }));
  EXPECT_TRUE(initialized);
  EXPECT_NE(interstitial->responseInfo().find("motorua-services test ad"), std::string::npos);
  EXPECT_NE(interstitial->responseInfo().find("non-personalised"), std::string::npos)
      << "no consent given on this device";

  std::vector<std::string> events;
  auto note = [&](const char* what) {
    threads.push_back(std::this_thread::get_id());
    events.push_back(what);
  };
  interstitial->OnAdFullScreenContentOpened.add([&] { note("opened"); });
  interstitial->OnAdPaid.add([&](AdValue v) {
    note("paid");
    EXPECT_EQ(v.micros, 1500);
  });
  interstitial->OnAdFullScreenContentClosed.add([&] {
    note("closed");
    interstitial->destroy();  // inside its own event
    // Drops the test's own pointer while the closed event is still being raised, so the event must
    // cope with its ad going away. The wait after closeFullScreen uses the null pointer as its
    // sign that this handler ran.
    interstitial.reset();
  });
  ASSERT_TRUE(interstitial->canShow());
  interstitial->show();
  // Two events means opened and paid have both arrived; closing only then makes the order checked
  // below a fixed one.
  ASSERT_TRUE(pumpUntil(w, [&] { return events.size() >= 2; }));
  EXPECT_FALSE(rewarded->canShow()) << "one full-screen ad at a time";
  sdk.closeFullScreen();
  ASSERT_TRUE(pumpUntil(w, [&] { return !interstitial; }));
  EXPECT_EQ(events, (std::vector<std::string>{"opened", "paid", "closed"}));

  // Stays empty until the reward callback runs, which tells "not earned yet" apart from a reward
  // with default values.
  std::optional<Reward> earned;
  rewarded->show([&](Reward r) {
    threads.push_back(std::this_thread::get_id());
    earned = r;
  });
  w.runFor(5.5);  // the test creative's watching time
  ASSERT_TRUE(pumpUntil(w, [&] { return earned.has_value(); }));
  EXPECT_EQ(earned->type, "moedas");
  EXPECT_EQ(earned->amount, 10);
  sdk.closeFullScreen();
  // Two more frames after the close let callbacks still waiting run, so their threads are in the
  // list that is checked next.
  w.runFrames(2);
  for (auto id : threads) EXPECT_EQ(id, main);
}

TEST_F(ServerAds, AServerToldToFailGivesTheFailureEvents) {
  // Only two formats are named here; the banner is left out on purpose so that it can show the
  // switch works per format.
  auto server = start({"--ads-fail", "interstitial,rewarded"});
  World w;
  MobileAds& sdk = sdkOn(w, *server);
  sdk.setRaiseAdEventsOnMainThread(true);
  std::vector<AdError> errors;
  bool bannerLoaded = false;
  InterstitialAd::load(w, "motorua-test/interstitial", AdRequest{}, [&](auto ad, auto error) {
    EXPECT_FALSE(ad);
    // An answer without an error still adds an entry, so the wait below ends and the checks on
    // code and text decide the result.
    errors.push_back(error.value_or(AdError{}));
  });
  RewardedAd::load(w, "motorua-test/rewarded", AdRequest{}, [&](auto ad, auto error) {
    EXPECT_FALSE(ad);
    errors.push_back(error.value_or(AdError{}));
  });
  auto banner = BannerView::create(w, "motorua-test/banner", AdSize::banner(), AdPosition::Top);
  banner->OnBannerAdLoaded.add([&] { bannerLoaded = true; });
  banner->loadAd(AdRequest{});
  // The order of the two failures does not matter, as both entries must carry the same code and
  // text.
  ASSERT_TRUE(pumpUntil(w, [&] { return errors.size() == 2 && bannerLoaded; }));
  for (const AdError& e : errors) {
    EXPECT_EQ(e.code, AdError::NoFill);
    EXPECT_EQ(e.text(), "code 3: no ad to show for this unit");
  }
  EXPECT_EQ(sdk.bannersOnScreen(), 1) << "formats not told to fail still fill";

  // A unit id the server refuses is an invalid request; no server at all, a network error.
  std::optional<AdError> refused;
  InterstitialAd::load(w, "bad unit id", AdRequest{}, [&](auto, auto e) { refused = e; });
  ASSERT_TRUE(pumpUntil(w, [&] { return refused.has_value(); }));
  EXPECT_EQ(refused->code, AdError::InvalidRequest);
  // The SDK keeps the address it was given, so the next load goes to a port where this server no
  // longer listens.
  server->stop();
  std::optional<AdError> unreachable;
  InterstitialAd::load(w, "motorua-test/interstitial", AdRequest{},
                       [&](auto, auto e) { unreachable = e; });
  ASSERT_TRUE(pumpUntil(w, [&] { return unreachable.has_value(); }));
  EXPECT_EQ(unreachable->code, AdError::NetworkError);
}

TEST_F(ServerAds, WithoutTheMainThreadOptionLoadsAnswerOnTheSdksThreadButConsentDoesNot) {
  auto server = start({"--ads-geography", "eea"});
  const auto main = std::this_thread::get_id();
  World w;
  sdkOn(w, *server);
  // The load callback runs on another thread. It writes `where` before it sets this atomic, and
  // the test reads `where` only after seeing true, so the plain thread id needs no lock.
  std::atomic<bool> done = false;
  std::thread::id where;
  InterstitialAd::load(w, "motorua-test/interstitial", AdRequest{}, [&](auto ad, auto) {
    where = std::this_thread::get_id();
    EXPECT_TRUE(ad);
    done = true;
  });
  ASSERT_TRUE(pumpUntil(w, [&] { return done.load(); }));
  EXPECT_NE(where, main);

  // The consent flow may start before any ad component sets the option: its callbacks come
  // on the main thread all the same.
  bool updated = false;
  // A plain bool is enough for `updated`, unlike `done` above, because this callback is expected
  // on the thread that also polls it.
  ConsentInformation::update(w, {}, [&](std::optional<FormError> e) {
    EXPECT_FALSE(e);
    EXPECT_EQ(std::this_thread::get_id(), main);
    updated = true;
  });
  ASSERT_TRUE(pumpUntil(w, [&] { return updated; }));
  // The status follows from the geography the server was started with.
  EXPECT_EQ(ConsentInformation::consentStatus(w), ConsentStatus::Required)
      << "the server says the device is in the EEA";
  EXPECT_TRUE(ConsentInformation::isConsentFormAvailable(w));
}

}  // namespace
}  // namespace motorua
