// The shipped scenes' ads in the real game: motorua runs headless against the real
// motorua-services on loopback, paced to the wall clock so the ad server's answers arrive
// within the timeline.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/Json.h"
#include "testkit/Process.h"
#include "testkit/ServicesProcess.h"

namespace motorua {
namespace {

using motorua::test::ScratchDir;
using motorua::test::ServicesProcess;

// Each test has its own scratch directory for the server's data and the game's input, report and
// preferences, so no answer or saved value passes between tests. startServer must come before run,
// which reads the server's address.
class AdsRun : public ::testing::Test {
 protected:
  // A failed ASSERT returns from this helper only; the test body goes on with the failure
  // recorded.
  void startServer(std::vector<std::string> args = {}) {
    server = std::make_unique<ServicesProcess>(MOTORUA_SERVICES_BINARY, dir.path.string(), args);
    ASSERT_TRUE(server->started()) << server->firstLine();
  }

  /// Runs `scene` for `frames` with the timeline `events`; the report, or null on failure.
  Json run(const std::string& scene, int frames, const std::string& events,
           const std::vector<std::string>& watches = {}) {
    const auto at = [&](const std::string& f) { return (dir.path / f).string(); };
    // The stream is a temporary, closed at the end of this statement, so the timeline is fully
    // written before the game starts.
    std::ofstream(at("input.json")) << R"({"events": )" << events << "}";
    std::vector<std::string> args = {
        "--headless", "--realtime",           "--scene",  scene,
        "--frames",   std::to_string(frames), "--every",  "30",
        "--input",    at("input.json"),       "--report", at("report.json"),
        "--prefs",    at("prefs.json")};
    // Each watch gets a flag of its own: two watches add four arguments.
    for (const auto& w : watches) args.insert(args.end(), {"--watch", w});
    // wait() blocks until the game exits, so the report read below is the finished one.
    test::Outcome o = test::Program(MOTORUA_BINARY, args, dir.path / "game",
                                    {"MOTORUA_SERVICES_URL=" + server->baseUrl()})
                          .wait();
    std::ifstream in(at("report.json"));
    std::stringstream text;
    text << in.rdbuf();
    auto report = Json::parse(text.str());
    // Checked before the report is judged, so a crashed game shows its error output even when it
    // left no report to parse.
    EXPECT_EQ(o.code, 0) << o.err;
    if (!report) return Json();
    return report.value();
  }

  // The texts of the report's log lines at `level`, in order; a report without a log gives an
  // empty list.
  static std::vector<std::string> lines(const Json& report, const char* level) {
    std::vector<std::string> out;
    if (const Json* log = report.find("log"))
      for (const Json& l : log->items())
        if (l.find("level")->asString() == level) out.push_back(l.find("text")->asString());
    return out;
  }
  static int count(const std::vector<std::string>& lines, const std::string& start) {
    int n = 0;
    // Each comparison adds 0 or 1. Matching by prefix lets a test leave out a changing tail such
    // as the rest of an ad's response.
    for (const auto& l : lines) n += l.starts_with(start);
    return n;
  }

  // Members are destroyed in reverse order, so the server stops before the directory it works in
  // is removed.
  ScratchDir dir{"ads-run"};
  std::unique_ptr<ServicesProcess> server;
};

TEST_F(AdsRun, TheMenusInterstitialShowsOnPlayClosesAndIsReplaced) {
  startServer();
  // From the loading scene, as the game starts: the menu follows after its 2 s.
  Json r = run("Loading", 300, R"([
      {"time": 3.0, "type": "click", "path": "MenuHud/Carrossel/Jogar"},
      {"time": 4.0, "type": "click", "path": "MobileAds/FullScreen/Close"}])");
  ASSERT_FALSE(r.isNull());
  // Both clicks of the timeline must find their target. The second aims at the full-screen ad's
  // close button, so a count of 2 also proves that the ad came up.
  EXPECT_EQ(r.find("events")->asInteger(), 2) << "the close button was on the screen";
  // Any error line fails the test, among them the "not ready" one logged when Play is pressed with
  // an empty slot.
  for (const auto& e : lines(r, "error")) ADD_FAILURE() << e;
  EXPECT_EQ(count(lines(r, "info"), "Interstitial ad loaded with response : motorua-services"), 2)
      << "loaded at start, and again once the shown one closed";
}

TEST_F(AdsRun, TheRewardedAdInTheGamePaysARideOnceWatched) {
  startServer();
  Json r = run("Game", 660, R"([
      {"time": 3.0, "type": "click", "path": "RespawnHud/AnuncioButton"},
      {"time": 9.5, "type": "click", "path": "MobileAds/FullScreen/Close"}])",
               {"path=DeliverySystem#DeliverySystem.moneyAmount"});
  ASSERT_FALSE(r.isNull());
  // The ad opens at 3.0 s and is closed at 9.5 s, which leaves 6.5 s of watching; a much earlier
  // close would earn nothing and the money would stay at 0.
  EXPECT_EQ(r.find("events")->asInteger(), 2);
  // Still one after the ad has closed, as a rewarded ad isn't replaced the way an interstitial is.
  EXPECT_EQ(count(lines(r, "info"), "Rewarded ad loaded with response : motorua-services"), 1);
  const Json::Array& money = r.find("watches")->items().at(0).find("samples")->items();
  // front() and back() below need at least one sample.
  ASSERT_FALSE(money.empty());
  // The first sample is from before the ad and the last from after it, so the rise falls within
  // the run.
  EXPECT_EQ(money.front().find("value")->asNumber(), 0);
  EXPECT_GT(money.back().find("value")->asNumber(), 0) << "the earned reward pays";
}

TEST_F(AdsRun, AServerToldToFailGivesTheFailureEventsAndTheConsentFormIsAnswered) {
  // Every ad request fails, while the consent service still answers and places the user where
  // consent is required.
  startServer({"--ads-fail", "all", "--ads-geography", "eea"});
  Json r = run("Loading", 240, R"([
      {"time": 1.0, "type": "click", "path": "MobileAds/ConsentForm/Panel/Refuse"},
      {"time": 3.0, "type": "click", "path": "MenuHud/Carrossel/Jogar"}])");
  ASSERT_FALSE(r.isNull());
  EXPECT_EQ(r.find("events")->asInteger(), 2) << "the consent form was up to answer";
  // Play must lead on to the game even with no ad to show.
  EXPECT_EQ(r.find("scene")->find("name")->asString(), "Game");
  auto errors = lines(r, "error");
  EXPECT_EQ(count(errors, "AdLoad failed, error: code 3: no ad to show for this unit"), 1);
  EXPECT_EQ(count(errors, "interstitial ad failed to load an ad with error : code 3"), 1);
  // The failed load left the slot empty, so the show asked for by Play logs this line.
  EXPECT_EQ(count(errors, "Interstitial ad is not ready yet."), 1);
  // The play button goes on to the game, whose rewarded ad fails to load too.
  EXPECT_EQ(count(errors, "Rewarded ad failed to load an ad with error : code 3"), 1);
  // The four lines counted above, 1 + 1 + 1 + 1, are all there are: the consent flow logged no
  // error, and no failed load was repeated.
  EXPECT_EQ(errors.size(), 4u);
  // The consent answer is kept beside the preferences file, under its name with ".consent" added.
  std::ifstream kept(dir.path / "prefs.json.consent");
  std::stringstream text;
  text << kept.rdbuf();
  // Refusing still counts as an answer; it only turns personalisation off.
  EXPECT_NE(text.str().find("\"answered\":true"), std::string::npos) << text.str();
  EXPECT_NE(text.str().find("\"personalized\":false"), std::string::npos);
}

}  // namespace
}  // namespace motorua
