/*
 * Drives a HeadlessRunner over small scenes written to a temporary folder and checks its JSON
 * report, summary, log and error strings. The fixture supplies the content folder, line() turns
 * flags into a CommandLine, and run() does prepare, run and report in that order. Tests that must
 * touch the world, or expect a failure, hold the runner themselves and call prepare() before
 * run(). Timeline events change the app or input state, Probe copies that into reflected fields,
 * and watches sample those fields into the report, where values() picks them out.
 */
#include "app/Runner.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#ifdef MOTORUA_HAS_INPUT
#include "platform/input/Input.h"
#endif

namespace motorua::app {
namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// A nested reflected struct, so that a watch can go one level deeper than a component field, as in
// Probe.settings.gear. The Test scene sets only gear, which leaves ratio at its default.
struct ProbeSettings {
  int gear = 1;
  // 2.5 has an exact binary form, so the report's value can be compared with == after going from
  // float to JSON.
  float ratio = 2.5f;
  void reflect(Reflector& r) {
    r.field("gear", gear);
    r.field("ratio", ratio);
  }
};

// Makes the runner's effects visible through reflected fields: focus, pause and input
// events, movement for velocity, and a quit request.
class Probe : public Component {
 public:
  bool hasFocus = true;
  int focusChanges = 0;
  Vec3 velocity;  // metres per second of game time, in world space
  int quitAtFrame = 0;
  ProbeSettings settings;
  bool throttle = false;  // W held
  Vec2 mouse;
  bool mouseHeld = false;
  int touches = 0;
  std::string label;
  std::string errorEveryFrame;  // logged at every frame when set
  int numberedErrors = 0;       // frames 1 ... N log an error of their own

  // These names are what the scene files and the --watch strings refer to, so a rename here has to
  // be carried into the JSON and the watch targets of the tests.
  void reflect(Reflector& r) override {
    r.field("hasFocus", hasFocus);
    r.field("focusChanges", focusChanges);
    r.field("velocity", velocity);
    r.field("quitAtFrame", quitAtFrame);
    r.field("settings", settings);
    r.field("throttle", throttle);
    r.field("mouse", mouse);
    r.field("mouseHeld", mouseHeld);
    r.field("touches", touches);
    r.field("label", label);
    r.field("errorEveryFrame", errorEveryFrame);
    r.field("numberedErrors", numberedErrors);
  }
  // Focus changes are counted as well as stored, so a test can tell one notification from several
  // that end in the same state.
  void onCreate() override {
    world().app().focusChanged.add([this](bool f) {
      hasFocus = f;
      ++focusChanges;
    });
    // Leaves a trace of the pause event in the preferences store, as 1 or 0 under "paused". The
    // preferences tests look for this key.
    world().app().pauseChanged.add([this](bool p) { world().prefs().setInt("paused", p); });
  }
  // Polls once per frame, so a sample shows the state as this frame saw it.
  void onFrame() override {
    transform().setPosition(transform().position() + velocity * float(world().deltaTime()));
    // Zero means no quit. The frame that asks to quit is still counted: with quitAtFrame 7 the
    // runner reports 7 frames.
    if (quitAtFrame > 0 && int(world().frameCount()) >= quitAtFrame) world().app().quit();
    if (!errorEveryFrame.empty()) log().error(errorEveryFrame);
    // Frames count from 1, so a value of 25 logs "fault 1" to "fault 25", each text different,
    // while errorEveryFrame repeats a single text.
    if (int(world().frameCount()) <= numberedErrors)
      log().error("fault " + std::to_string(world().frameCount()));
#ifdef MOTORUA_HAS_INPUT
    // The fields below are copies of the input model's state, since a watch reads component fields
    // and not the Input system.
    Input& in = world().systemOrAdd<Input>();
    throttle = in.held(Key::W);
    mouse = in.mousePosition();
    mouseHeld = in.mouseHeld(MouseButton::Right);
    touches = in.touchCount();
#endif
  }
};

// Gives each test its own content folder with a two-entry build list and the Test scene, and
// removes it afterwards.
class RunnerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name together keep test processes that run side by side out of
    // each other's folders.
    root = fs::temp_directory_path() /
           ("motorua-runner-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(root / "content/scenes");
    // The order sets the build indices: Boot is 0 and Test is 1. Boot has no scene file on
    // purpose; the prepare test relies on that to get a load error for index 0.
    write("content/build.json", R"({"scenes": ["Boot", "Test"]})");
    // Probe sits under a parent at x 10 so that its world position (11, 2, 3) differs from its
    // local one (1, 2, 3). Off is inactive, so a lookup by its tag has to come back empty.
    write("content/scenes/Test.json", R"({"objects": [
      {"name": "Rig", "position": [10, 0, 0], "children": [
        {"name": "Probe", "tag": "Probe", "position": [1, 2, 3], "rotation": [0, 90, 0],
         "components": [{"type": "Probe", "velocity": [3, 0, 0], "settings": {"gear": 4}}]}
      ]},
      {"name": "Off", "tag": "Off", "active": false}
    ]})");
  }
  void TearDown() override { fs::remove_all(root); }

  // The temporary stream is closed at the end of the statement, so the text is on disk before a
  // runner reads it. The folder must exist already, as opening a stream does not create it.
  void write(const std::string& rel, const std::string& text) { std::ofstream(root / rel) << text; }
  std::string file(const std::string& rel) { return (root / rel).string(); }

  // Puts the common flags first and the test's own after them. A test that passes another --scene
  // counts on the later one replacing "Test". The views must stay valid during the call, which is
  // why tests keep built paths in named strings.
  CommandLine line(std::vector<std::string_view> extra) {
    std::vector<std::string_view> args{"--headless", "--scene", "Test"};
    args.insert(args.end(), extra.begin(), extra.end());
    auto cl = parseCommandLine(args);
    // ASSERT macros return without a value and so cannot be used in a function that returns one. A
    // parse error is recorded here and an empty CommandLine handed back; run() handles its own
    // failure the same way with a null json.
    EXPECT_TRUE(cl) << cl.error();
    return cl ? cl.value() : CommandLine{};
  }
  // Registers Probe under the type name that the scene files use. The runner is not prepared yet,
  // so the caller can check a refusal.
  std::unique_ptr<HeadlessRunner> runner(const CommandLine& cl) {
    return std::make_unique<HeadlessRunner>(cl, file("content"),
                                            [](TypeRegistry& t) { t.add<Probe>("Probe"); });
  }
  /// Prepares and runs; returns the parsed report.
  json run(const CommandLine& cl) {
    auto r = runner(cl);
    auto ok = r->prepare();
    EXPECT_TRUE(ok) << ok.error();
    if (!ok) return {};
    r->run();
    return json::parse(r->report());
  }

  fs::path root;
};

// Collects the values of one watch, given by its position on the command line. A sample without a
// value becomes null, so indices still match the samples: with one sample per frame, index i is
// frame i + 1.
std::vector<json> values(const json& report, size_t watch) {
  std::vector<json> out;
  for (auto& s : report["watches"][watch]["samples"]) out.push_back(s.value("value", json()));
  return out;
}

// An event belongs to the first frame whose time is not before its own. Frame n is at n/60 s, so
// 0.5 s is frame 30, and the run of 31 frames leaves one more to look at.
TEST_F(RunnerTest, FocusEventTakesEffectInTheFrameThatReachesItsTime) {
  write("in.json", R"({"events": [
    {"time": 0.5, "type": "focus", "value": false},
    {"time": 9.0, "type": "focus", "value": true}
  ]})");
  std::string in = file("in.json");
  json r = run(line({"--frames", "31", "--input", in, "--watch", "tag=Probe#Probe.hasFocus",
                     "--watch", "tag=Probe#Probe.focusChanges"}));
  ASSERT_FALSE(r.is_null());
  EXPECT_EQ(r["frames"], 31);
  // Game time is the frame count times 1/60 s, however long the run really took.
  EXPECT_NEAR(r["time"].get<double>(), 31 / 60.0, 1e-9);
  EXPECT_EQ(r["scene"]["name"], "Test");
  EXPECT_EQ(r["scene"]["index"], 1);
  EXPECT_EQ(r["events"], 1);  // the second lies beyond the run
  auto focus = values(r, 0);
  ASSERT_EQ(focus.size(), 31u);
  EXPECT_EQ(r["watches"][0]["samples"][28]["frame"], 29);
  EXPECT_EQ(focus[28], true);   // frame 29, t = 0.483
  EXPECT_EQ(focus[29], false);  // frame 30, t = 0.5
  // Frame 31, one after the event: the count is still 1, so the event was delivered once.
  EXPECT_EQ(values(r, 1)[30], 1);
}

#ifdef MOTORUA_HAS_INPUT
TEST_F(RunnerTest, KeyPointerAndTouchEventsReachTheInputModel) {
  // The key goes down as "W" and up as "w", so names must match in either case. The first pointer
  // event has no "down" and only moves the pointer. At 60 frames a second, 0.1, 0.2 and 0.3 s are
  // frames 6, 12 and 18.
  write("in.json", R"({"events": [
    {"time": 0.1, "type": "keyDown", "key": "W"},
    {"time": 0.1, "type": "pointer", "position": [40, 30]},
    {"time": 0.2, "type": "pointer", "position": [50, 60], "down": true, "button": "right"},
    {"time": 0.2, "type": "touch", "id": 4, "phase": "began", "position": [10, 10]},
    {"time": 0.3, "type": "keyUp", "key": "w"},
    {"time": 0.3, "type": "pointer", "position": [50, 60], "down": false, "button": "right"},
    {"time": 0.3, "type": "touch", "id": 4, "phase": "canceled", "position": [0, 0]}
  ]})");
  std::string in = file("in.json");
  json r = run(line({"--frames", "24", "--every", "3", "--input", in, "--watch",
                     "tag=Probe#Probe.throttle", "--watch", "tag=Probe#Probe.mouse", "--watch",
                     "tag=Probe#Probe.mouseHeld", "--watch", "tag=Probe#Probe.touches"}));
  EXPECT_EQ(r["events"], 7);
  // Samples at frames 3, 6, ... 24; the events land in frames 6, 12 and 18.
  auto throttle = values(r, 0), mouse = values(r, 1), held = values(r, 2), touches = values(r, 3);
  ASSERT_EQ(throttle.size(), 8u);
  // Held from the sample at frame 6 to the one at frame 15, and released in the one at frame 18.
  EXPECT_EQ(throttle, (std::vector<json>{false, true, true, true, true, false, false, false}));
  EXPECT_EQ(mouse[0], json({0.0, 0.0}));
  EXPECT_EQ(mouse[1], json({40.0, 30.0}));
  // Index 3 is frame 12, where the second pointer event both moves and presses.
  EXPECT_EQ(mouse[3], json({50.0, 60.0}));
  EXPECT_EQ(held, (std::vector<json>{false, false, false, true, true, false, false, false}));
  EXPECT_EQ(touches[3], 1);
  // Index 7 is frame 24, well after the cancel in frame 18, so the check does not fix the exact
  // frame in which the count drops.
  EXPECT_EQ(touches[7], 0);
}

// A wrong key name is refused while parsing, before any frame runs, and the message names the
// file, the event, the field and the word.
TEST(RunnerTimeline, RefusesUnknownKeyNames) {
  auto t =
      parseTimeline(R"({"events": [{"time": 0, "type": "keyDown", "key": "hyper"}]})", "k.json");
  ASSERT_FALSE(t);
  EXPECT_NE(t.error().find("k.json: event 0: key: 'hyper' is not a key name"), std::string::npos)
      << t.error();
}
#endif

#ifdef MOTORUA_HAS_UI
TEST_F(RunnerTest, UiClickByPathFlipsAToggleAndAMissingPathIsLogged) {
  write("content/scenes/Panel.json", R"({"objects": [{"name": "HUD",
    "components": [{"type": "Canvas"}], "children": [
      {"name": "Switch", "components": [{"type": "RectTransform"}, {"type": "Image"},
                                         {"type": "Toggle", "isOn": false}]}]}]})");
  write("in.json", R"({"events": [
    {"time": 0.05, "type": "click", "path": "HUD/Switch"},
    {"time": 0.05, "type": "click", "path": "HUD/Gone"},
    {"time": 0.1, "type": "press", "path": "HUD/Switch"},
    {"time": 0.15, "type": "release", "path": "HUD/Switch"}
  ]})");
  std::string in = file("in.json");
  json r = run(line({"--scene", "Panel", "--frames", "12", "--every", "3", "--input", in, "--watch",
                     "path=HUD/Switch#Toggle.isOn"}));
  // Four events are listed, but the click on the missing path is not counted as delivered; it
  // shows up as the single log entry below.
  EXPECT_EQ(r["events"], 3);
  // Samples at frames 3, 6, 9, 12: the click lands in frame 3; the press in frame 6 alone
  // changes nothing, and its release over the toggle in frame 9 is a second click.
  EXPECT_EQ(values(r, 0), (std::vector<json>{true, true, false, false}));
  ASSERT_EQ(r["log"].size(), 1u);
  EXPECT_EQ(r["log"][0]["level"], "error");
  // The message carries the action, the path and the event's time with three decimals, enough to
  // find the line in the input file.
  EXPECT_NE(r["log"][0]["text"].get<std::string>().find("input: click 'HUD/Gone' at 0.050 s"),
            std::string::npos)
      << r["log"][0];
}
#endif

// With 25 frames and a step of 10, the samples fall on frames 10 and 20. The last frame gets no
// sample of its own.
TEST_F(RunnerTest, SamplesNestedFieldsEveryKFrames) {
  json r = run(line({"--frames", "25", "--every", "10", "--watch", "tag=Probe#Probe.settings.gear",
                     "--watch", "path=Rig/Probe#Probe.settings"}));
  ASSERT_EQ(r["watches"].size(), 2u);
  auto& gear = r["watches"][0];
  EXPECT_EQ(gear["target"], "tag=Probe#Probe.settings.gear");
  ASSERT_EQ(gear["samples"].size(), 2u);
  EXPECT_EQ(gear["samples"][0]["frame"], 10);
  EXPECT_NEAR(gear["samples"][0]["time"].get<double>(), 10 / 60.0, 1e-9);
  EXPECT_EQ(gear["samples"][1]["frame"], 20);
  EXPECT_EQ(gear["samples"][1]["value"], 4);
  // A watch that stops at a struct yields the whole struct as an object, including ratio, which
  // the scene did not set.
  EXPECT_EQ(values(r, 1)[0], json({{"gear", 4}, {"ratio", 2.5}}));
}

// A watch without a # part samples the object's transform. Sixty frames make one second, so x is
// 10 + 1 + 3 = 14.
TEST_F(RunnerTest, TransformWatchGivesWorldPoseAndVelocity) {
  json r = run(line({"--frames", "60", "--every", "30", "--watch", "path=Rig/Probe"}));
  auto v = values(r, 0);
  ASSERT_EQ(v.size(), 2u);
  // World position: parent at x 10, local x 1, moving at 3 m/s for one second.
  auto p = v[1]["position"];
  EXPECT_NEAR(p[0].get<double>(), 14.0, 1e-3);
  EXPECT_NEAR(p[1].get<double>(), 2.0, 1e-5);
  EXPECT_NEAR(p[2].get<double>(), 3.0, 1e-5);
  // Angles are in degrees, as in the scene file. The quarter turn about y must not turn the
  // velocity, which stays along world x in the checks below.
  EXPECT_NEAR(v[1]["rotation"][1].get<double>(), 90.0, 1e-3);
  for (auto& s : v) {
    EXPECT_NEAR(s["velocity"][0].get<double>(), 3.0, 1e-3) << s;
    EXPECT_NEAR(s["velocity"][1].get<double>(), 0.0, 1e-6) << s;
  }
}

#ifdef MOTORUA_HAS_PHYSICS
// For an object with a Rigidbody the watch has to report the body's velocity and not a difference
// of positions.
TEST_F(RunnerTest, TransformWatchReadsARigidBodysOwnVelocity) {
  write("content/scenes/Drop.json", R"({"objects": [{"name": "Ball", "position": [0, 50, 0],
    "components": [{"type": "Rigidbody"}, {"type": "SphereCollider", "radius": 0.5}]}]})");
  json r =
      run(line({"--scene", "Drop", "--frames", "30", "--every", "30", "--watch", "path=Ball"}));
  auto v = values(r, 0);
  ASSERT_EQ(v.size(), 1u);
  // 25 physics steps of free fall: v = g t. The position change over the last frame (one
  // step in 1/60 s) would read 20% faster.
  EXPECT_NEAR(v[0]["velocity"][1].get<double>(), -9.81 * 0.5, 0.01) << v[0];
  EXPECT_NEAR(v[0]["velocity"][0].get<double>(), 0.0, 1e-6);
  EXPECT_LT(v[0]["position"][1].get<double>(), 50.0);
}
#endif

// Each watch breaks off at a different depth: tag, path, component, field, and a name below a
// plain int. None of them stops the run; the sample carries a reason in place of a value.
TEST_F(RunnerTest, MissingTargetsAreSampledAsMissing) {
  json r = run(line({"--frames", "1", "--watch", "tag=Off", "--watch", "path=Rig/Nope", "--watch",
                     "tag=Probe#Nope.x", "--watch", "tag=Probe#Probe.nope", "--watch",
                     "tag=Probe#Probe.settings.gear.more"}));
  // In the order of the --watch flags above, as the loop pairs them by index.
  const char* expected[] = {"no active object with tag 'Off'", "no active object at 'Rig/Nope'",
                            "no Nope on 'Rig/Probe'", "no field \"nope\"", "inside a plain value"};
  ASSERT_EQ(r["watches"].size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    auto& s = r["watches"][i]["samples"][0];
    EXPECT_FALSE(s.contains("value")) << s;
    EXPECT_NE(s.value("missing", "").find(expected[i]), std::string::npos) << s;
  }
}

TEST_F(RunnerTest, InvalidUtf8InFieldsAndLogStillGivesAReport) {
  // The runner is held here because the bad bytes have to be set between prepare(), which loads
  // the scene, and run().
  auto r = runner(line({"--frames", "2", "--watch", "tag=Probe#Probe.label"}));
  ASSERT_TRUE(r->prepare());
  auto* probe = r->world().findWithTag("Probe")->getComponent<Probe>();
  // A lone 0xE9 starts a UTF-8 sequence that never continues, and 0xFF below cannot occur in UTF-8
  // at all. JSON text must be valid UTF-8, so the report has to replace both.
  probe->label = "caf\xe9";
  r->world().log().warning("odd \xff text");
  r->run();
  // With exceptions off, a parse error gives a discarded value that the next line can check.
  json rep = json::parse(r->report(), nullptr, false);
  ASSERT_FALSE(rep.is_discarded());
  // The bad byte becomes U+FFFD, and the text around it is kept.
  EXPECT_EQ(rep["watches"][0]["samples"][0]["value"], "caf\ufffd");
  EXPECT_EQ(rep["log"][0]["text"], "odd \ufffd text");
}

// Only a lower bound is set on the real time, since a busy machine may take longer. Of 30 frames
// the last is due 29/60 s, about 0.483 s, after the first.
TEST_F(RunnerTest, RealtimePacesFramesToTheWallClockOnTheSameGameClock) {
  auto r = runner(line({"--frames", "30", "--realtime"}));
  ASSERT_TRUE(r->prepare());
  auto start = std::chrono::steady_clock::now();
  r->run();
  double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  EXPECT_GE(took, 29.0 / 60) << "the last frame starts no earlier than its time";
  EXPECT_NEAR(r->world().time(), 0.5, 1e-9) << "game time advances as without pacing";
}

TEST_F(RunnerTest, QuitEndsTheRunEarly) {
  write("content/scenes/Quit.json",
        R"({"objects": [{"name": "Q", "components": [{"type": "Probe", "quitAtFrame": 7}]}]})");
  auto r = runner(line({"--scene", "Quit", "--frames", "100"}));
  ASSERT_TRUE(r->prepare());
  r->run();
  // Far below the limit of 100 frames, and the quitting frame is included.
  EXPECT_EQ(r->framesRun(), 7);
  EXPECT_NE(r->summary().find("7 frames"), std::string::npos) << r->summary();
}

// The event at 0.1 s makes Probe store "paused". The file does not exist before the run, so
// finding the key in it shows that the store was written to the path from --prefs.
TEST_F(RunnerTest, PauseEventFlushesPreferencesToTheGivenFile) {
  write("in.json", R"({"events": [{"time": 0.1, "type": "pause", "value": true}]})");
  std::string in = file("in.json"), prefs = file("prefs.json");
  json r = run(line({"--frames", "10", "--input", in, "--prefs", prefs}));
  EXPECT_EQ(r["events"], 1);
  std::ifstream f(prefs);
  std::stringstream text;
  text << f.rdbuf();
  EXPECT_NE(text.str().find("paused"), std::string::npos) << text.str();
}

// Unreadable preferences do not make prepare() fail. The old text moves to a file with ".damaged"
// added, byte for byte, and a warning says so.
TEST_F(RunnerTest, ADamagedPrefsFileIsKeptAsideAndTheRunGoesOn) {
  write("prefs.json", "{ not json");
  std::string prefs = file("prefs.json");
  auto r = runner(line({"--frames", "3", "--prefs", prefs}));
  ASSERT_TRUE(r->prepare());
  r->run();
  EXPECT_TRUE(r->world().log().contains("is damaged; kept as", LogLevel::Warning));
  std::ifstream aside(prefs + ".damaged");
  std::stringstream text;
  text << aside.rdbuf();
  EXPECT_EQ(text.str(), "{ not json");
}

TEST_F(RunnerTest, WithoutPrefsTheStoreStaysInMemory) {
  // Point the player's data folder here: a run that wrote there would leave a file behind.
  fs::create_directories(root / "data");
  ::setenv("XDG_DATA_HOME", file("data").c_str(), 1);
  write("in.json", R"({"events": [{"time": 0, "type": "pause", "value": true}]})");
  std::string in = file("in.json");
  {
    // The block ends the runner's life before the folder is checked, so anything written on
    // destruction would be found too.
    auto r = runner(line({"--frames", "5", "--input", in}));
    ASSERT_TRUE(r->prepare());
    r->run();
    EXPECT_EQ(r->world().prefs().getInt("paused"), 1);  // the pause did reach the store
    // An empty path marks a store with no file behind it.
    EXPECT_TRUE(r->world().prefs().path().empty());
  }
  ::unsetenv("XDG_DATA_HOME");
  EXPECT_TRUE(fs::is_empty(root / "data"));
}

// Over 300 frames "stuck" is logged 300 times and the numbered faults 25 times, 325 in all but
// only 26 different texts. Twenty are listed, "stuck" and faults 1 to 19, which leaves 6 for the
// closing line.
TEST_F(RunnerTest, TheSummaryCountsRepeatedErrorsInsteadOfListingEach) {
  write("content/scenes/Noisy.json", R"({"objects": [{"name": "N", "components": [
    {"type": "Probe", "errorEveryFrame": "stuck", "numberedErrors": 25}]}]})");
  auto r = runner(line({"--scene", "Noisy", "--frames", "300"}));
  ASSERT_TRUE(r->prepare());
  r->run();
  std::string s = r->summary();
  EXPECT_NE(s.find("325 errors"), std::string::npos) << s;
  EXPECT_NE(s.find("  error: stuck (300 times)\n"), std::string::npos) << s;
  EXPECT_NE(s.find("  error: fault 19\n"), std::string::npos) << s;
  EXPECT_EQ(s.find("fault 20"), std::string::npos) << "twenty kinds listed, the rest counted";
  EXPECT_NE(s.find("  and 6 other errors\n"), std::string::npos) << s;
  // Twenty listed errors and the line for the rest make 21, so only one more line is allowed for
  // everything else.
  EXPECT_LE(std::count(s.begin(), s.end(), '\n'), 22) << s;
}

TEST_F(RunnerTest, PrepareRefusesBadScenesAndFilesInOneLine) {
  write("bad-input.json", R"({"events": [{"time": 1, "type": "warp"}]})");
  // Holds two mistakes: an unknown component type, and a gear placed on Probe itself instead of
  // inside settings. The error must stay on one line and give the total.
  write("content/scenes/Odd.json", R"({"objects": [{"name": "A", "components": [
    {"type": "Warp"}, {"type": "Probe", "gear": 1}]}]})");
  // The table below stores string views, so these strings need names that outlive it; temporaries
  // would be gone before the loop runs. file("") is the test folder itself, used as a path that is
  // a directory.
  std::string nodir = file("nope/out.json"), missing = file("absent.json"),
              badInput = file("bad-input.json"), dir = file("");
  const std::pair<std::vector<std::string_view>, std::string> cases[] = {
      {{"--scene", "5"}, "--scene: no scene at build index 5 (build.json lists 2)"},
      {{"--scene", "Nowhere"}, "--scene: no scene 'Nowhere'"},
      // Listed in build.json, but without a file.
      {{"--scene", "0"},
       "--scene: scene 'Boot' cannot load: " + file("content/scenes/Boot.json") +
           ": file not found"},
      // A file exists there, but the loader takes scene names only.
      {{"--scene", "../build"}, "--scene: scene '../build' cannot load: "},
      {{"--scene", "Odd"}, "(2 errors in all)"},
      {{"--prefs", nodir}, "--prefs: directory"},
      {{"--prefs", dir}, "is a directory"},
      {{"--report", nodir}, "--report: directory"},
      {{"--input", missing}, "--input: " + missing + ": no such file"},
      {{"--input", badInput}, "--input: " + badInput + ": event 0: type: 'warp'"},
  };
  // Each case gets a fresh runner, and the flags themselves must parse: the refusal is expected
  // from prepare().
  for (auto& [args, fragment] : cases) {
    auto r = runner(line(args));
    auto ok = r->prepare();
    ASSERT_FALSE(ok) << fragment;
    EXPECT_NE(ok.error().find(fragment), std::string::npos) << ok.error();
    EXPECT_EQ(ok.error().find('\n'), std::string::npos) << ok.error();
  }
}

}  // namespace
}  // namespace motorua::app
