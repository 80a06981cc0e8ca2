// Runs the real motorua executable as a user would and checks exit codes, the one-line errors
// and the report of a headless run on the development scene.

#include "app/tests/CliRun.h"

namespace {

using motorua::test::Cli;
using motorua::test::lines;
using motorua::test::Outcome;
using motorua::test::readText;
using nlohmann::json;
namespace fs = std::filesystem;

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

}  // namespace
