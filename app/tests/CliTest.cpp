// Runs the real motorua executable as a user would and checks exit codes, the one-line errors
// and the report of a headless run on the development scene.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "testkit/Process.h"

namespace {

using motorua::test::Outcome;
using motorua::test::readText;
using nlohmann::json;
namespace fs = std::filesystem;

/// No error in a run's log. These runs start no ad server, so the rewarded ad of the ride
/// scenes cannot load; that one failure is the ads' own business (their tests run a server).
void expectNoErrors(const json& report) {
  for (auto& line : report["log"]) {
    std::string text = line["text"];
    if (text.starts_with("Rewarded ad failed to load an ad with error : code 2: no answer"))
      continue;
    EXPECT_NE(line["level"], "error") << text;
  }
}

int lines(const std::string& s) {
  int n = 0;
  for (char c : s) n += c == '\n';
  return n;
}

class Cli : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("motorua-cli-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir / "home");
  }
  void TearDown() override { fs::remove_all(dir); }

  std::string file(const std::string& name, const std::string& text) {
    std::ofstream((dir / name).string()) << text;
    return (dir / name).string();
  }

  /// Runs motorua with HOME and XDG_DATA_HOME pointed into the test folder, and without a
  /// display.
  Outcome run(std::vector<std::string> args, long fileSizeLimit = 0) {
    return motorua::test::runProgram(MOTORUA_BINARY, std::move(args), dir, fileSizeLimit);
  }

  /// A headless run of `scene` watching the walk mode, every 6 frames at 60 frames a second
  /// (sample i is at (i + 1) / 10 s); every event found its target and nothing was an error.
  struct WalkRun {
    json walker, key, bike, parked, loading, camera;  // parked: the bike is kinematic
  };
  WalkRun walkRun(const char* scene, const std::string& input, int frames, int events,
                  const std::string& prefs = "") {
    std::string report = (dir / "walk-report.json").string();
    std::vector<std::string> args = {"--headless",
                                     "--scene",
                                     scene,
                                     "--frames",
                                     std::to_string(frames),
                                     "--every",
                                     "6",
                                     "--input",
                                     input,
                                     "--report",
                                     report,
                                     "--watch",
                                     "tag=Animal",
                                     "--watch",
                                     "path=ChaveDescerUI/ChaveB",
                                     "--watch",
                                     "tag=Moto",
                                     "--watch",
                                     "tag=Moto#Rigidbody.isKinematic",
                                     "--watch",
                                     "path=LoadingHud/LoadingImage",
                                     "--watch",
                                     "path=Main Camera"};
    if (!prefs.empty()) args.insert(args.end(), {"--prefs", prefs});
    Outcome o = run(args);
    EXPECT_EQ(o.code, 0) << o.err;
    if (o.code != 0) return {};
    json r = json::parse(readText(report));
    EXPECT_EQ(r["events"], events);
    expectNoErrors(r);
    auto& w = r["watches"];
    return {w[0]["samples"], w[1]["samples"], w[2]["samples"],
            w[3]["samples"], w[4]["samples"], w[5]["samples"]};
  }
  static bool shown(const json& sample) { return sample.contains("value"); }
  static float at(const json& sample, int axis) {
    return sample["value"]["position"][axis].get<float>();
  }

  fs::path dir;
};

TEST_F(Cli, BadArgumentsAndFilesExitWithCodeTwoAndOneLine) {
  std::string notJson = file("broken.json", "{\"events\": [");
  std::string unknownType = file("odd.json", R"({"events": [{"time": 0, "type": "teleport"}]})");
  std::string absent = (dir / "absent.json").string();
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"--headless", "--bogus"}, "unknown argument '--bogus'"},
      {{"--headless", "--frames"}, "--frames needs a value"},
      {{"--headless", "--frames", "many"}, "--frames: 'many' is not"},
      {{"--headless", "--dt", "-1"}, "--dt: '-1' is not"},
      {{"--headless", "--every", "0"}, "--every: '0' is not"},
      {{"--headless", "--watch", "Rig"}, "must start with tag=, tags= or path="},
      {{"--headless", "--scene", "42"}, "no scene at build index 42"},
      {{"--headless", "--scene", "NoSuchScene"}, "no scene 'NoSuchScene'"},
      {{"--headless", "--input", absent}, absent + ": no such file"},
      {{"--headless", "--input", notJson}, notJson + ": not valid JSON"},
      {{"--headless", "--input", unknownType}, "event 0: type: 'teleport' is not"},
      {{"--headless", "--report", (dir / "no/dir/r.json").string()}, "--report: directory"},
      // Files lie there, but the loader takes scene names only; and no file for a listed one.
      {{"--headless", "--scene", "../build"}, "scene '../build' cannot load: "},
      {{"--headless", "--scene", "../templates/Moto"}, "Moto.json: not a scene name"},
#ifdef MOTORUA_HAS_FRONTEND
      // Refused before the window would look for a display.
      {{"--scene", "../build", "--frames", "1"}, "build.json: not a scene name"},
#endif
  };
  for (auto& [args, fragment] : cases) {
    Outcome o = run(args);
    EXPECT_EQ(o.code, 2) << fragment << "\n" << o.err;
    EXPECT_EQ(lines(o.err), 1) << o.err;
    EXPECT_EQ(o.err.rfind("motorua: ", 0), 0u) << o.err;
    EXPECT_NE(o.err.find(fragment), std::string::npos) << o.err;
    EXPECT_TRUE(o.out.empty()) << o.out;
  }
}

TEST_F(Cli, HeadlessRunOnTheDevSceneReportsEventsAndSamples) {
  std::string input = file("in.json", R"({"events": [
    {"time": 0.1, "type": "focus", "value": false},
    {"time": 0.2, "type": "focus", "value": true},
    {"time": 5.0, "type": "pause", "value": true}
  ]})");
  std::string report = (dir / "report.json").string();
  Outcome o = run({"--headless", "--frames", "30", "--input", input, "--report", report, "--watch",
                   "path=Rig/Body", "--watch", "tag=Post", "--every", "10"});
  ASSERT_EQ(o.code, 0) << o.err;
  EXPECT_EQ(lines(o.out), 1) << o.out;
  EXPECT_NE(o.out.find("30 frames"), std::string::npos) << o.out;
  EXPECT_NE(o.out.find("scene 'Dev'"), std::string::npos) << o.out;
  EXPECT_NE(o.out.find("0 errors"), std::string::npos) << o.out;

  json r = json::parse(readText(report), nullptr, false);
  ASSERT_FALSE(r.is_discarded()) << readText(report);
  EXPECT_EQ(r["frames"], 30);
  EXPECT_NEAR(r["time"].get<double>(), 0.5, 1e-9);
  EXPECT_EQ(r["scene"], json({{"name", "Dev"}, {"index", 3}}));
  EXPECT_EQ(r["events"], 2);  // the pause lies beyond the run
  EXPECT_TRUE(r["log"].empty()) << r["log"];
  ASSERT_EQ(r["watches"].size(), 2u);
  auto& body = r["watches"][0]["samples"];
  ASSERT_EQ(body.size(), 3u);
  EXPECT_EQ(body[2]["frame"], 30);
  // Rig at (0, 1, -4) turned 90 degrees about y; Body sits 0.5 above it.
  EXPECT_EQ(body[2]["value"]["position"], json({0.0, 1.5, -4.0}));
  EXPECT_NEAR(body[2]["value"]["rotation"][1].get<double>(), 90.0, 1e-3);
  EXPECT_EQ(body[2]["value"]["velocity"], json({0.0, 0.0, 0.0}));
  // The first template instance in hierarchy order carries the template's tag.
  EXPECT_EQ(r["watches"][1]["samples"][0]["value"]["position"], json({-3.0, 1.0, 2.0}));
}

#ifdef MOTORUA_HAS_UI
TEST_F(Cli, TouchesAndClicksDriveTheDevSceneWidgets) {
  // The left stick is centred at (200, 200) with a radius of 100 pixels.
  std::string input = file("in.json", R"({"events": [
    {"time": 0.1, "type": "touch", "id": 0, "phase": "began", "position": [250, 200]},
    {"time": 0.2, "type": "touch", "id": 0, "phase": "moved", "position": [400, 200]},
    {"time": 0.3, "type": "click", "path": "HUD/Lights"},
    {"time": 0.4, "type": "touch", "id": 0, "phase": "ended", "position": [400, 200]}
  ]})");
  std::string report = (dir / "report.json").string();
  const char* left = "path=HUD/LeftPad/Stick/Background/Handle#RectTransform.anchoredPosition";
  const char* right = "path=HUD/RightPad/Stick/Background/Handle#RectTransform.anchoredPosition";
  Outcome o =
      run({"--headless", "--frames", "30", "--every", "5", "--input", input, "--report", report,
           "--watch", left, "--watch", right, "--watch", "path=HUD/Lights#Toggle.isOn", "--watch",
           "path=HUD/RightPad/Stick#FixedJoystick.handle"});
  ASSERT_EQ(o.code, 0) << o.err;
  json r = json::parse(readText(report), nullptr, false);
  ASSERT_FALSE(r.is_discarded());
  EXPECT_EQ(r["events"], 4);
  EXPECT_TRUE(r["log"].empty()) << r["log"];
  auto series = [&](size_t w) {
    std::vector<json> v;
    for (auto& s : r["watches"][w]["samples"]) v.push_back(s["value"]);
    return v;
  };
  // Samples at frames 5 ... 30; the events land in frames 6, 12, 18 and 24.
  using V = std::vector<json>;
  json rest = {0.0, 0.0}, half = {50.0, 0.0}, full = {100.0, 0.0};
  EXPECT_EQ(series(0), (V{rest, half, full, full, rest, rest}));
  // Each stick instance moves its own handle: the right one never moved.
  EXPECT_EQ(series(1), (V(6, rest)));
  EXPECT_EQ(series(2), (V{false, false, false, true, true, true}));
  EXPECT_EQ(series(3)[0], "Background/Handle");
}
#endif

#ifdef MOTORUA_HAS_PHYSICS
TEST_F(Cli, TheDevSceneBallFallsAndComesToRestOnTheGround) {
  std::string report = (dir / "report.json").string();
  Outcome o = run({"--headless", "--frames", "120", "--every", "30", "--report", report, "--watch",
                   "tag=Ball"});
  ASSERT_EQ(o.code, 0) << o.err;
  json r = json::parse(readText(report), nullptr, false);
  ASSERT_FALSE(r.is_discarded());
  auto& s = r["watches"][0]["samples"];
  ASSERT_EQ(s.size(), 4u);
  // Free fall for half a second from 3 m, then resting with its 0.5 m radius on the ground.
  EXPECT_NEAR(s[0]["value"]["velocity"][1].get<double>(), -9.81 * 0.5, 0.01) << s[0];
  EXPECT_NEAR(s[3]["value"]["position"][1].get<double>(), 0.5, 0.01) << s[3];
  EXPECT_NEAR(s[3]["value"]["velocity"][1].get<double>(), 0.0, 0.01) << s[3];
}
#endif

TEST_F(Cli, AReportThatCannotBeWrittenWholeLeavesTheOldOne) {
  const std::string old = "{\"frames\": 1}\n";
  std::string report = file("report.json", old);
  const std::vector<std::string> args = {"--headless", "--frames", "120",     "--report",
                                         report,       "--watch",  "tag=Post"};
  Outcome o = run(args, 4096);
  EXPECT_EQ(o.code, 2) << o.err;
  EXPECT_EQ(lines(o.err), 1) << o.err;
  EXPECT_NE(o.err.find("motorua: --report: cannot write"), std::string::npos) << o.err;
  EXPECT_EQ(readText(report), old);
  for (auto& e : fs::directory_iterator(dir))
    EXPECT_FALSE(e.path().filename().string().starts_with("report.json."))
        << "a temporary left behind: " << e.path();

  // Without the cap the same run writes its report whole, past the size the cap allowed.
  o = run(args);
  ASSERT_EQ(o.code, 0) << o.err;
  std::string text = readText(report);
  EXPECT_GT(text.size(), 4096u);
  json r = json::parse(text, nullptr, false);
  ASSERT_FALSE(r.is_discarded());
  EXPECT_EQ(r["frames"], 120);
}

TEST_F(Cli, HelpPrintsUsage) {
  Outcome o = run({"--help"});
  EXPECT_EQ(o.code, 0);
  EXPECT_NE(o.out.find("--headless"), std::string::npos);
}

TEST_F(Cli, WithoutADisplayOrFrontEndTheWindowExitsWithCodeThree) {
  Outcome o = run({"--frames", "1"});
  EXPECT_EQ(o.code, 3);
  EXPECT_EQ(lines(o.err), 1) << o.err;
  EXPECT_NE(o.err.find("--headless"), std::string::npos) << o.err;
}

#ifdef MOTORUA_HAS_RIDER
// The test ride starts on foot: the walker appears 2.3 m left of the bike just after 2.5 s,
// steps right into the bike's get-on zone and gets on with the key that shows there.
constexpr const char* kGetOn = R"(
    {"time": 3.0, "type": "keyDown", "key": "d"},
    {"time": 3.4, "type": "keyUp", "key": "d"},
    {"time": 3.6, "type": "click", "path": "ChaveDescerUI/ChaveB"},)";

TEST_F(Cli, RidesTheTestTrackHoldingTheOnScreenThrottleButton) {
  std::string input = file("throttle.json", std::string(R"({"events": [)") + kGetOn + R"(
    {"time": 4.0, "type": "press", "path": "Moto/DrivingControls/Forward"},
    {"time": 9.0, "type": "release", "path": "Moto/DrivingControls/Forward"}]})");
  std::string report = (dir / "ride.json").string();
  Outcome o = run({"--headless",
                   "--scene",
                   "TestRide",
                   "--frames",
                   "600",
                   "--every",
                   "30",
                   "--input",
                   input,
                   "--report",
                   report,
                   "--watch",
                   "tag=Moto",
                   "--watch",
                   "tag=Moto#MotoController.engineSettings.currentGear",
                   "--watch",
                   "tag=Moto#MotoController.rawCustomAccelerationAxis",
                   "--watch",
                   "tag=Moto#MotoController.isAirborne",
                   "--watch",
                   "tag=Moto#MotoController.isOnWheelie"});
  ASSERT_EQ(o.code, 0) << o.err;
  json r = json::parse(readText(report));
  EXPECT_EQ(r["events"], 5);
  expectNoErrors(r);
  // Samples every 30 frames at 60 frames a second: sample i is at (i + 1) / 2 s.
  auto samples = [&](int i) -> json& { return r["watches"][i]["samples"]; };
  ASSERT_EQ(samples(0).size(), 20u);
  EXPECT_EQ(samples(2)[6]["value"], 0.0) << "no throttle before the press";
  EXPECT_EQ(samples(2)[16]["value"], 2.0) << "the joystick layout publishes twice the sum";
  EXPECT_EQ(samples(2)[18]["value"], 0.0) << "released after 5 s";
  ASSERT_TRUE(samples(0).back().contains("value")) << samples(0).back().dump();
  auto v = samples(0).back()["value"]["velocity"];
  float speed = std::hypot(v[0].get<float>(), v[1].get<float>(), v[2].get<float>());
  EXPECT_GT(speed, 10) << "after 5 s of throttle";
  EXPECT_GE(samples(1).back()["value"].get<int>(), 2);
  EXPECT_EQ(samples(3).back()["value"], false);
  EXPECT_EQ(samples(4).back()["value"], false);
}

// On foot from the start: the walker appears at the spawn point, walks into the bike's zone
// (the get-on key shows only there), gets on and rides off; the walker goes and the bike
// leaves from where it stood.
TEST_F(Cli, TheTestRideStartsOnFootWalksToTheBikeGetsOnAndRidesOff) {
  std::string input = file("walk.json", std::string(R"({"events": [)") + kGetOn + R"(
    {"time": 4.0, "type": "press", "path": "Moto/DrivingControls/Forward"}]})");
  auto [walker, key, bike, parked, loading, camera] = walkRun("TestRide", input, 480, 4);
  ASSERT_EQ(walker.size(), 80u);
  for (int i = 0; i <= 23; ++i) {  // up to 2.4 s: riding, no walker yet
    EXPECT_FALSE(shown(walker[i])) << i;
    EXPECT_EQ(parked[i]["value"], false) << i;
    EXPECT_TRUE(shown(loading[i])) << i;
  }
  // 2.6 s: on foot at the spawn point, the bike parked and lifted, the loading picture gone.
  ASSERT_TRUE(shown(walker[25])) << walker[25].dump();
  EXPECT_NEAR(at(walker[25], 0), -2.3f, 0.01f);
  EXPECT_NEAR(at(walker[25], 2), 0, 0.01f);
  EXPECT_EQ(parked[25]["value"], true);
  EXPECT_FALSE(shown(loading[25]));
  EXPECT_NEAR(at(bike[25], 1) - at(bike[23], 1), 0.078f, 0.005f);
  for (int i = 25; i <= 30; ++i) EXPECT_FALSE(shown(key[i])) << "outside the zone: " << i;
  // Walking right from 3.0 s to 3.4 s it steps into the zone and the key shows.
  EXPECT_GT(at(walker[33], 0), at(walker[29], 0) + 0.5f) << "walked toward the bike";
  EXPECT_TRUE(shown(key[33]));
  // The click at 3.6 s gets on: walker and key gone, the bike where it stood, riding again.
  const float x = at(bike[34], 0), z = at(bike[34], 2);
  for (int i = 36; i < 40; ++i) {
    EXPECT_FALSE(shown(walker[i])) << i;
    EXPECT_FALSE(shown(key[i])) << i;
    EXPECT_EQ(parked[i]["value"], false) << i;
    EXPECT_NEAR(at(bike[i], 0), x, 0.01f);
    EXPECT_NEAR(at(bike[i], 2), z, 0.01f);
  }
  // The throttle from 4.0 s rides it off.
  EXPECT_GT(at(bike.back(), 2), z + 10) << "rode off";
}

TEST_F(Cli, RidesIntoTheWallCrashesThrowsTheRagdollAndRespawnsFromTheButton) {
  std::string input = file("wall.json", std::string(R"({"events": [)") + kGetOn + R"(
    {"time": 4.0, "type": "press", "path": "Moto/DrivingControls/Forward"},
    {"time": 10.0, "type": "release", "path": "Moto/DrivingControls/Forward"},
    {"time": 17.0, "type": "click", "path": "RespawnHud/RespawnButton"}]})");
  std::string report = (dir / "wall.json").string();
  Outcome o = run({"--headless", "--scene", "TestRide", "--frames", "1140", "--every", "6",
                   "--input", input, "--report", report, "--watch", "tag=Moto", "--watch",
                   "tag=Moto#MotoStatus.dislodged", "--watch", "path=MotoRagdoll"});
  ASSERT_EQ(o.code, 0) << o.err;
  json r = json::parse(readText(report));
  EXPECT_EQ(r["events"], 6);
  expectNoErrors(r);
  auto& bike = r["watches"][0]["samples"];
  auto& crashed = r["watches"][1]["samples"];
  auto& ragdoll = r["watches"][2]["samples"];
  ASSERT_EQ(crashed.size(), 190u);
  // Every 6 frames at 60 frames a second: sample i is at (i + 1) / 10 s.
  int crash = -1, back = -1;
  for (int i = 0; i < 190; ++i) {
    bool on = crashed[i]["value"] == true;
    if (on && crash < 0) crash = i;
    if (!on && crash >= 0 && back < 0) back = i;
  }
  ASSERT_GE(crash, 0) << "no crash";
  EXPECT_GT(bike[crash]["value"]["position"][2].get<float>(), 140) << "at the wall";
  auto v = bike[crash - 2]["value"]["velocity"];
  EXPECT_GT(std::hypot(v[0].get<float>(), v[1].get<float>(), v[2].get<float>()), 10)
      << "the bike ran into it";
  EXPECT_FALSE(ragdoll[crash - 1].contains("value")) << "no ragdoll before the crash";
  EXPECT_TRUE(ragdoll[crash + 2].contains("value")) << ragdoll[crash + 2].dump();
  ASSERT_GE(back, 0) << "never respawned";
  EXPECT_GE(back, 169) << "the button at 17 s brings the rider back";
  EXPECT_LE(back, 171);
  EXPECT_FALSE(ragdoll[back + 1].contains("value")) << "the ragdoll goes with the recovery";
}
#endif

#ifdef MOTORUA_HAS_WORLD
// The city starts on foot beside the bike, inside its get-on zone, so its key shows at once;
// clicked once the start is over (3 s), it puts the rider on the bike.
constexpr double kCityGetOn = 3.1;
constexpr const char* kGetOnKey = "ChaveDescerUI/ChaveB";

TEST_F(Cli, TheCityStartsOnFootBesideTheBikeAndTheGetOnKeyPutsTheRiderOnIt) {
  std::string input = file("city-on-foot.json", R"({"events": [
    {"time": 3.1, "type": "click", "path": "ChaveDescerUI/ChaveB"},
    {"time": 3.5, "type": "press", "path": "Moto/DrivingControls/Forward"}]})");
  std::string prefs = file("prefs.json", R"({"int": {"Mode": 2, "trafficOn": 0}})");
  auto [walker, key, bike, parked, loading, camera] = walkRun("Game", input, 360, 2, prefs);
  ASSERT_EQ(walker.size(), 60u);
  for (int i = 0; i <= 23; ++i) {  // up to 2.4 s: on the bike behind the loading picture
    EXPECT_FALSE(shown(walker[i])) << i;
    EXPECT_TRUE(shown(loading[i])) << i;
  }
  // 2.6 s: on foot beside the bike, which stands parked; the chase camera is off.
  ASSERT_TRUE(shown(walker[25])) << walker[25].dump();
  EXPECT_NEAR(at(walker[25], 0), at(bike[25], 0) + 1.5f, 0.05f);
  EXPECT_NEAR(at(walker[25], 2), at(bike[25], 2), 0.05f);
  EXPECT_EQ(parked[25]["value"], true);
  EXPECT_FALSE(shown(loading[25]));
  EXPECT_FALSE(shown(camera[25]));
  EXPECT_TRUE(shown(key[29])) << "standing in the get-on zone";
  // The click at 3.1 s gets on; the throttle from 3.5 s rides off north.
  for (int i = 31; i < 60; ++i) {
    EXPECT_FALSE(shown(walker[i])) << i;
    EXPECT_FALSE(shown(key[i])) << i;
    EXPECT_EQ(parked[i]["value"], false) << i;
    EXPECT_TRUE(shown(camera[i])) << i;
  }
  EXPECT_GT(at(bike[59], 2), at(bike[30], 2) + 5) << "rode off";
}

TEST_F(Cli, RidesThroughTheCityToAPickUpAndADeliveryAndIsPaid) {
  // Solo in the city from the crossing at the origin, heading north: the first job's pick-up
  // is 100 m up the road at the right kerb and its delivery 100 m further. The rider gets on,
  // stops at each, presses the shown button and rides on.
  const char* forward = "Moto/DrivingControls/Forward";
  const char* brake = "Moto/DrivingControls/Backward";
  json events = json::array();
  auto at = [&](double t, const char* type, const char* path) {
    events.push_back({{"time", t}, {"type", type}, {"path", path}});
  };
  at(kCityGetOn, "click", kGetOnKey);
  at(3.5, "press", forward);
  at(6.0, "release", forward);
  at(14.6, "press", brake);
  at(15.85, "release", brake);
  at(16.4, "click", "EntregaHud/Coletar");
  at(16.9, "press", forward);
  at(19.4, "release", forward);
  at(27.0, "press", brake);
  at(28.6, "release", brake);
  at(29.0, "click", "EntregaHud/Entregar");
  std::string input = file("city.json", json({{"events", events}}).dump());
  std::string report = (dir / "city-report.json").string();
  // The menu's solo choice, which the game scene reads; traffic off, so that the road is the
  // rider's alone and the World's random numbers pick the job as they always did.
  std::string prefs = file("prefs.json", R"({"int": {"Mode": 2, "trafficOn": 0}})");
  Outcome o = run({"--headless",
                   "--scene",
                   "Game",
                   "--frames",
                   "1800",
                   "--every",
                   "30",
                   "--input",
                   input,
                   "--report",
                   report,
                   "--prefs",
                   prefs,
                   "--watch",
                   "tag=Moto",
                   "--watch",
                   "path=DeliverySystem#DeliverySystem.moneyAmount",
                   "--watch",
                   "path=EntregaHud/Dinheiro#Text.text",
                   "--watch",
                   "path=Moto/Bag"});
  ASSERT_EQ(o.code, 0) << o.err;
  json r = json::parse(readText(report));
  EXPECT_EQ(r["scene"]["index"], 2);
  EXPECT_EQ(r["events"], 11);
  // A click on a hidden button would be an error: both buttons showed when pressed.
  expectNoErrors(r);
  auto sample = [&](int watch, double time) -> json {
    for (auto& s : r["watches"][watch]["samples"])
      if (s["time"].get<double>() >= time - 1e-9) return s;
    return nullptr;
  };
  // Stopped at each point, a few metres from it.
  for (auto [time, z] : {std::pair{16.5, 100.0}, std::pair{29.0, 200.0}}) {
    auto p = sample(0, time)["value"]["position"];
    EXPECT_NEAR(p[2].get<double>(), z, 2.5) << time;
    EXPECT_NEAR(p[0].get<double>(), 0, 1) << time;
  }
  EXPECT_EQ(sample(1, 16.5)["value"], 0.0) << "nothing paid for the pick-up";
  EXPECT_EQ(sample(2, 16.5)["value"], "R$ 0");
  // The bag rides on the bike between the two stops (a hidden object reads as missing).
  EXPECT_TRUE(sample(3, 15.0).contains("missing")) << "no bag before the pick-up";
  EXPECT_FALSE(sample(3, 23.0).contains("missing")) << "the bag during the delivery";
  EXPECT_TRUE(sample(3, 30.0).contains("missing")) << "delivered";
  double paid = sample(1, 30.0)["value"].get<double>();
  EXPECT_GE(paid, 20);
  EXPECT_LE(paid, 50);
  // Shown as "R$ 39,68": a comma for the cents.
  std::string shown = sample(2, 30.0)["value"];
  ASSERT_EQ(shown.rfind("R$ ", 0), 0u) << shown;
  std::string number = shown.substr(3);
  ASSERT_EQ(number.find('.'), std::string::npos) << shown;
  if (auto comma = number.find(','); comma != std::string::npos) number[comma] = '.';
  EXPECT_NEAR(std::stod(number), paid, 0.005 + 1e-9) << shown;
  // Kept on the device under "Money".
  json stored = json::parse(readText(prefs));
  EXPECT_EQ(stored["float"]["Money"].get<double>(), paid) << stored.dump();
}
TEST_F(Cli, RidesTheCityWithTrafficAndNoVehicleIsInsideAnotherOrUnderTheGround) {
  // Solo in the city with traffic on (nothing stored: the default), for 60 s of game time: the
  // rider gets on, rides north, stops, rides on and stops again while the traffic drives around.
  const char* forward = "Moto/DrivingControls/Forward";
  const char* brake = "Moto/DrivingControls/Backward";
  json events = json::array();
  auto at = [&](double t, const char* type, const char* path) {
    events.push_back({{"time", t}, {"type", type}, {"path", path}});
  };
  at(kCityGetOn, "click", kGetOnKey);
  at(4.0, "press", forward);
  at(6.5, "release", forward);
  at(12.0, "press", brake);
  at(13.5, "release", brake);
  at(30.0, "press", forward);
  at(32.0, "release", forward);
  at(42.0, "press", brake);
  at(43.5, "release", brake);
  std::string input = file("traffic.json", json({{"events", events}}).dump());
  std::string report = (dir / "traffic-report.json").string();
  std::string prefs = file("prefs.json", R"({"int": {"Mode": 2}})");
  Outcome o = run({"--headless", "--scene", "Game", "--frames", "3600", "--every", "6", "--input",
                   input, "--report", report, "--prefs", prefs, "--watch", "tags=TrafficVehicle",
                   "--watch", "tag=Moto", "--watch", "path=TrafegoHud/Trafego/Marca"});
  ASSERT_EQ(o.code, 0) << o.err;
  json r = json::parse(readText(report));
  expectNoErrors(r);
  EXPECT_FALSE(r["watches"][2]["samples"].back().contains("missing")) << "the switch shows on";

  // Footprints of the vehicle templates (length along z, width along x), a little inside the
  // bodies so that touching is not counted as inside.
  auto footprint = [](const std::string& path) -> std::pair<double, double> {
    if (path.find("TrafficCar1") != std::string::npos) return {4.2, 1.8};
    if (path.find("TrafficCar2") != std::string::npos) return {5.0, 2.0};
    if (path.find("TrafficCar3") != std::string::npos) return {3.6, 1.7};
    return {2.0, 0.6};
  };
  struct Box {
    double x, z, yaw, halfLength, halfWidth;
  };
  // Separating axes of two boxes turned about y: overlapping on all four axes is inside.
  auto overlap = [](const Box& a, const Box& b) {
    auto axes = [](const Box& q) {
      double y = q.yaw * M_PI / 180;
      return std::array<std::array<double, 2>, 2>{
          {{std::sin(y), std::cos(y)}, {std::cos(y), -std::sin(y)}}};
    };
    auto extent = [&](const Box& q, std::array<double, 2> axis) {
      auto ax = axes(q);
      return q.halfLength * std::fabs(ax[0][0] * axis[0] + ax[0][1] * axis[1]) +
             q.halfWidth * std::fabs(ax[1][0] * axis[0] + ax[1][1] * axis[1]);
    };
    for (const Box* q : {&a, &b})
      for (auto axis : axes(*q)) {
        double d = std::fabs((b.x - a.x) * axis[0] + (b.z - a.z) * axis[1]);
        if (d >= extent(a, axis) + extent(b, axis)) return false;
      }
    return true;
  };
  size_t most = 0, samples = 0;
  for (auto& s : r["watches"][0]["samples"]) {
    auto& all = s["value"];
    most = std::max(most, all.size());
    ++samples;
    std::vector<Box> boxes;
    for (auto& v : all) {
      auto p = v["position"];
      EXPECT_GT(p[1].get<double>(), -0.05) << v["path"] << " under the road at " << s["time"];
      auto [length, width] = footprint(v["path"]);
      boxes.push_back({p[0].get<double>(), p[2].get<double>(), v["rotation"][1].get<double>(),
                       length / 2 - 0.1, width / 2 - 0.1});
    }
    for (size_t i = 0; i < boxes.size(); ++i)
      for (size_t j = i + 1; j < boxes.size(); ++j)
        ASSERT_FALSE(overlap(boxes[i], boxes[j]))
            << all[i]["path"] << " inside " << all[j]["path"] << " at " << s["time"] << " ("
            << boxes[i].x << ", " << boxes[i].z << ") (" << boxes[j].x << ", " << boxes[j].z << ")";
  }
  EXPECT_GT(samples, 500u);
  EXPECT_GE(most, 12u) << "the city had its traffic";
  EXPECT_LE(most, 16u) << "and no more than its count";
  // The rider went somewhere meanwhile.
  auto bike = r["watches"][1]["samples"].back()["value"]["position"];
  EXPECT_GT(bike[2].get<double>(), 20);
}
#endif

#ifdef MOTORUA_HAS_GARAGE
TEST_F(Cli, EntersTheGaragePicksAPartAndAColourLeavesAndFindsThemAfterARestart) {
  // The test ride's garage spot stands beside the start, so the enter button shows at once.
  const std::string garage = "Oficina/OficinaCanvas/";
  json events = json::array();
  auto at = [&](double t, const char* type, const std::string& path) {
    events.push_back({{"time", t}, {"type", type}, {"path", path}});
  };
  at(0.5, "click", "Oficina/GarageHud/EntrarOficina");
  at(1.0, "click", garage + "Painel/Lista/Banco");
  at(1.5, "click", garage + "Painel/Lista/Banco Degrau");
  events.push_back({{"time", 2.0},
                    {"type", "pickColor"},
                    {"path", garage + "ColorSelector/Picker"},
                    {"color", {0.1, 0.8, 0.2, 1}}});
  at(2.5, "click", garage + "Sair");
  std::string input = file("garage.json", json{{"events", events}}.dump());
  std::string prefs = (dir / "prefs.json").string(), report = (dir / "garage-report.json").string();
  const char* seat = "path=Moto/Customizacao/Banco#Category.active";
  const char* color = "path=Moto/Customizacao/Banco/Banco Degrau#ModPiece.primary";
  Outcome o = run({"--headless", "--scene", "TestRide", "--frames", "240", "--every", "60",
                   "--input", input, "--prefs", prefs, "--report", report, "--watch", seat,
                   "--watch", color, "--watch", "tag=Moto#OficinaController.isOnShop"});
  ASSERT_EQ(o.code, 0) << o.err;
  json r = json::parse(readText(report));
  EXPECT_EQ(r["events"], 5);
  expectNoErrors(r);
  std::vector<std::string> lines;
  for (auto& line : r["log"]) lines.push_back(line["text"]);
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Entrando na oficina"), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "Saindo da oficina depois"), lines.end());
  auto last = [&](int w) { return r["watches"][w]["samples"].back()["value"]; };
  EXPECT_EQ(last(0), 1) << "the second seat is mounted";
  auto c = last(1);
  ASSERT_TRUE(c.is_array()) << c.dump();
  EXPECT_NEAR(c[0].get<float>(), 0.1f, 1e-6);
  EXPECT_NEAR(c[1].get<float>(), 0.8f, 1e-6);
  EXPECT_EQ(last(2), false) << "out of the garage again";
  json stored = json::parse(readText(prefs));
  EXPECT_EQ(stored["int"]["Moto0_Banco_ActivePiece"], 1) << stored.dump();
  EXPECT_NEAR(stored["float"]["Moto0_Banco Degrau_Piece_Primary_Color_g"].get<double>(), 0.8, 1e-6);

  // A second ride on the same device comes back with that seat in that colour.
  std::string again = (dir / "again.json").string();
  o = run({"--headless", "--scene", "TestRide", "--frames", "30", "--every", "30", "--prefs", prefs,
           "--report", again, "--watch", seat, "--watch", color});
  ASSERT_EQ(o.code, 0) << o.err;
  r = json::parse(readText(again));
  EXPECT_EQ(last(0), 1);
  ASSERT_TRUE(last(1).is_array()) << last(1).dump();
  EXPECT_NEAR(last(1)[1].get<float>(), 0.8f, 1e-6);
}
#endif

}  // namespace
