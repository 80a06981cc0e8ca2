// The banner (re-created on every focus change, gone with its component) and the interstitial
// (shown on request, reloaded after it closes or fails to show, a failed load not retried).

#include "ads/Banner.h"
#include "ads/Interstial.h"
#include "ads/tests/AdsFixture.h"
#include "platform/ui/Ui.h"

namespace motorua::test {
namespace {

using BannerAd = AdsDevice;
using InterstitialAds = AdsDevice;

// Follows one banner through its life: built once after the start, rebuilt on losing focus and
// again on regaining it, then destroyed with its game object. The call counts tell a real rebuild
// from a banner that merely stayed on screen.
TEST_F(BannerAd, FocusOutAndInRebuildsItTwiceAndItLeavesWithItsComponent) {
  auto& banner = place<Banner>();
  // The position is a plain int on the component, so it has to be set before the first frame
  // builds the banner from it.
  banner.bannerPosition = static_cast<int>(AdPosition::Bottom);
  world.runFrames(3);
  ASSERT_EQ(sdk().bannersOnScreen(), 1);
  EXPECT_EQ(calls("create banner"),
            (std::vector<std::string>{"create banner motorua-test/banner at 1"}));

  world.app().postFocus(false);
  world.runFrames(2);
  world.app().postFocus(true);
  world.runFrames(2);
  // One creation at the start plus one for each of the two focus changes makes three. The first
  // two banners were destroyed on the way, which leaves one alive.
  EXPECT_EQ(calls("create banner").size(), 3u);
  EXPECT_EQ(calls("destroy banner").size(), 2u);
  EXPECT_EQ(sdk().bannersOnScreen(), 1) << "each new banner replaces the last";
  EXPECT_EQ(banner.bannerView->position(), AdPosition::Bottom);
  EXPECT_EQ(banner.bannerView->size().width, 320);
  EXPECT_EQ(banner.bannerView->size().height, 50);

  // A scene change takes the component, and the banner with it.
  world.destroy(banner.gameObject());
  world.frame();
  EXPECT_EQ(sdk().bannersOnScreen(), 0);
  // A focus change after the component is gone would raise the count to four if anything were
  // still listening for it.
  world.app().postFocus(false);
  world.runFrames(2);
  EXPECT_EQ(calls("create banner").size(), 3u) << "no component, no more banners";
}

// Works on BannerView directly, without the component, and measures the strip in screen pixels for
// five of the positions.
TEST_F(BannerAd, TheStripSitsAtItsPositionOnTheScreen) {
  world.systemOrAdd<Input>().setScreenSize({1280, 720});
  // The expected centres follow from a strip of 640 x 100 pixels on a 1280 x 720 screen. Top is
  // 720 - 50 = 670 high, Bottom is 50, and TopRight has its centre at 1280 - 320 = 960 across.
  struct Case {
    AdPosition at;
    Vec2 centre;  // screen pixels, origin bottom left
  };
  // 320 x 50 units at two pixels a unit on this screen.
  const Case cases[] = {{AdPosition::Top, {640, 670}},
                        {AdPosition::Bottom, {640, 50}},
                        {AdPosition::TopRight, {960, 670}},
                        {AdPosition::BottomLeft, {320, 50}},
                        {AdPosition::Center, {640, 360}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.at));
    auto view = BannerView::create(world, "unit", AdSize::banner(), c.at);
    view->loadAd(AdRequest{});
    world.runFrames(2);
    // The strip is looked up by name prefix under the MobileAds root, and the last match wins.
    // That is only the right one while earlier cases have left no strip behind.
    GameObject* strip = nullptr;
    if (GameObject* root = world.find("MobileAds"))
      for (int i = 0; i < root->childCount(); ++i)
        if (root->child(i).name().starts_with("Banner")) strip = &root->child(i);
    // An assertion rather than an expectation, because the next line dereferences the pointer.
    ASSERT_TRUE(strip);
    auto rect = world.systemOrAdd<Ui>().screenRect(*strip);
    ASSERT_TRUE(rect) << rect.error();
    EXPECT_NEAR(rect.value().size().x, 640, 1);
    EXPECT_NEAR(rect.value().size().y, 100, 1);
    EXPECT_NEAR(rect.value().center().x, c.centre.x, 1);
    EXPECT_NEAR(rect.value().center().y, c.centre.y, 1);
    // Destroying the view and running a frame clears the screen, so the next case finds its own
    // strip and not this one.
    view->destroy();
    world.frame();
  }
}

// Two rounds with one component: an ad that opens, is clicked and closes, then one that cannot be
// shown. Both must end with a fresh ad loaded.
TEST_F(InterstitialAds, ShownOnRequestAndReloadedAfterItClosesOrFailsToShow) {
  auto& a = place<Interstial>();
  // All four listeners write to one list, so the test checks the order of the events as well as
  // their presence.
  std::vector<std::string> seen;
  a.OnAdFullScreenContentOpened.addListener([&] { seen.push_back("opened"); });
  a.OnAdFullScreenContentClosed.addListener([&] { seen.push_back("closed"); });
  a.OnAdFullScreenContentFailed.addListener([&](AdError) { seen.push_back("failed"); });
  a.OnAdClicked.addListener([&] { seen.push_back("clicked"); });
  world.runFrames(3);
  EXPECT_TRUE(logged("Interstitial ad loaded with response : scripted", LogLevel::Info));
  a.ShowInterstitialAd();
  world.runFrames(2);
  ASSERT_TRUE(sdk().fullScreenAd());
  EXPECT_FALSE(world.app().hasFocus()) << "the overlay takes the focus";
  sdk().clickFullScreen();
  sdk().closeFullScreen();
  world.runFrames(3);
  EXPECT_TRUE(world.app().hasFocus());
  EXPECT_EQ(seen, (std::vector<std::string>{"opened", "clicked", "closed"}));
  EXPECT_EQ(requestsOf(AdFormat::Interstitial), 2) << "closed: a fresh ad is loaded";

  // The next ad cannot go full-screen: it is replaced at once.
  Creative broken;
  broken.headline = "quebrado";
  broken.showError = AdError{AdError::ShowFailed, "cannot show"};
  // The broken creative is queued before the load that is to receive it. The replacement loaded
  // after the failure gets an ordinary one again.
  script->queueAd(AdFormat::Interstitial, broken);
  // The reload after the first close has already put a good ad in the shared slot. It is dropped
  // here so that the next load brings the broken one.
  Interstial::shared(world).ad->destroy();
  Interstial::shared(world).ad.reset();
  a.LoadInterstitialAd();
  world.runFrames(2);
  a.ShowInterstitialAd();
  world.runFrames(3);
  EXPECT_EQ(seen.back(), "failed");
  // The four requests are the first load, the reload after closing, the explicit load of the
  // broken ad and its replacement.
  EXPECT_EQ(requestsOf(AdFormat::Interstitial), 4);
  ASSERT_TRUE(Interstial::shared(world).ad);
  EXPECT_TRUE(Interstial::shared(world).ad->canShow());
}

TEST_F(InterstitialAds, OneLoadPerRunAndAFailedLoadIsNotRetried) {
  // Failures are set per ad format and must be in place before the first frame, when the
  // components start and ask for their ad.
  script->failing[static_cast<int>(AdFormat::Interstitial)] = AdError{AdError::NoFill, "no fill"};
  place<Interstial>("First");
  auto& second = place<Interstial>("Second");
  world.runFrames(3);
  EXPECT_EQ(requestsOf(AdFormat::Interstitial), 1) << "the first to start loads for both";
  EXPECT_TRUE(
      logged("interstitial ad failed to load an ad with error : code 3: no fill", LogLevel::Error));
  // A component that starts after the failure does not ask again either: the attempt counts, not
  // its success.
  place<Interstial>("Later");
  world.runFrames(3);
  // Showing without an ad only logs the error. It does not start a load, so the request count
  // below stays at one.
  second.ShowInterstitialAd();
  EXPECT_TRUE(logged("Interstitial ad is not ready yet.", LogLevel::Error));
  EXPECT_EQ(requestsOf(AdFormat::Interstitial), 1);
}

TEST_F(InterstitialAds, InTheEditorNothingReachesTheSdkButTheFlagIsSet) {
  auto& a = place<Interstial>();
  // Set before the first frame, because the load is decided when the component starts.
  a.isOnEditor = true;
  world.runFrames(3);
  a.ShowInterstitialAd();
  EXPECT_TRUE(calls("load").empty());
  EXPECT_TRUE(calls("show").empty());
  EXPECT_TRUE(Interstial::shared(world).loaded);
  EXPECT_EQ(calls("initialize").size(), 1u) << "the SDK start-up still happens";
}

// The loaded ad is shared and outlives the component that asked for it, so a later component can
// show it.
TEST_F(InterstitialAds, AnAdShownAfterItsLoaderLeftReloadsWithoutTouchingIt) {
  auto& loader = place<Interstial>("Loader");
  int loaderClosed = 0;
  loader.OnAdFullScreenContentClosed.addListener([&] { ++loaderClosed; });
  world.runFrames(3);
  // The loader goes only after its ad has arrived. Its listener is still registered at that point,
  // which is what the zero count at the end puts to the test.
  world.destroy(loader.gameObject());
  world.frame();
  auto& later = place<Interstial>("Later scene");
  world.runFrames(2);
  // The second component finds the load already done, so the count is still one before the ad is
  // shown.
  EXPECT_EQ(requestsOf(AdFormat::Interstitial), 1);
  later.ShowInterstitialAd();
  world.runFrames(2);
  ASSERT_TRUE(sdk().fullScreenAd());
  sdk().closeFullScreen();
  world.runFrames(3);
  EXPECT_EQ(loaderClosed, 0) << "the loader is gone: its events are dropped";
  EXPECT_EQ(requestsOf(AdFormat::Interstitial), 2) << "the reload still happens";
  EXPECT_EQ(script->requests.back().unitId, "motorua-test/interstitial");
}

}  // namespace
}  // namespace motorua::test
