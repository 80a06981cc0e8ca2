/*
 * Feeds argument lists, written in place as string literals, to parseCommandLine and checks the
 * returned Result: on success the fields of the CommandLine, on failure the text of error(). The
 * calls go through one small helper, and the tests share no state, so they can run in any order.
 * One test takes a full headless line, one the defaults and repeated options, and a table covers
 * the refusals, including options that do not fit the chosen mode.
 */
#include "app/CommandLine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace motorua::app {
namespace {

// Lets a test pass a braced list of literals. The vector dies on return but the text its views
// point at does not, so keep to literals or other storage that outlives the result.
Result<CommandLine> parse(std::vector<std::string_view> args) {
  return parseCommandLine(args);
}

// Repeated and scattered --watch options must keep their command-line order, since the checks
// below go by position; the third comes after --every and --realtime on purpose.
TEST(CommandLine, FullHeadlessLine) {
  auto cl = parse({"--headless",
                   "--scene",
                   "4",
                   "--frames",
                   "120",
                   "--dt",
                   "0.02",
                   "--prefs",
                   "p.json",
                   "--input",
                   "in.json",
                   "--report",
                   "out.json",
                   "--watch",
                   "tag=Moto#MotoController.engineSettings.currentGear",
                   "--watch",
                   "path=Rig/Body",
                   "--every",
                   "5",
                   "--realtime",
                   "--watch",
                   "tag=Moto[1]#MotoController.playerName"});
  ASSERT_TRUE(cl) << cl.error();
  EXPECT_TRUE(cl->headless);
  EXPECT_TRUE(cl->realtime);
  // Must stop the test when it fails, as the next line dereferences the index.
  ASSERT_TRUE(cl->sceneIndex);
  EXPECT_EQ(*cl->sceneIndex, 4);
  EXPECT_EQ(cl->frames, 120);
  EXPECT_DOUBLE_EQ(cl->dt, 0.02);
  EXPECT_EQ(cl->prefsPath, "p.json");
  EXPECT_EQ(cl->inputPath, "in.json");
  EXPECT_EQ(cl->reportPath, "out.json");
  EXPECT_EQ(cl->every, 5);
  ASSERT_EQ(cl->watches.size(), 3u);
  // A target without [n] gets index 0; "Moto[1]" further down splits into key "Moto" and index 1.
  EXPECT_EQ(cl->watches[0].index, 0);
  EXPECT_EQ(cl->watches[2].key, "Moto");
  EXPECT_EQ(cl->watches[2].index, 1) << "the second bike";
  EXPECT_EQ(cl->watches[2].field, "playerName");
  EXPECT_EQ(cl->watches[0].by, WatchTarget::By::Tag);
  EXPECT_EQ(cl->watches[0].key, "Moto");
  EXPECT_EQ(cl->watches[0].component, "MotoController");
  // Only the first dot after '#' separates component from field:
  // "MotoController.engineSettings.currentGear" gives "MotoController" and the dotted rest.
  EXPECT_EQ(cl->watches[0].field, "engineSettings.currentGear");
  EXPECT_EQ(cl->watches[1].by, WatchTarget::By::Path);
  EXPECT_EQ(cl->watches[1].key, "Rig/Body");
  EXPECT_TRUE(cl->watches[1].component.empty());
}

TEST(CommandLine, DefaultsAndSceneByName) {
  auto none = parse({"--headless"});
  ASSERT_TRUE(none);
  EXPECT_EQ(none->sceneName, "Dev");
  EXPECT_FALSE(none->sceneIndex);
  EXPECT_FALSE(none->frames);
  EXPECT_FALSE(none->prefsPath);  // headless keeps preferences in memory
  EXPECT_DOUBLE_EQ(none->dt, 1.0 / 60.0);
  EXPECT_EQ(none->every, 1);
  EXPECT_FALSE(none->realtime) << "the virtual clock runs as fast as it can";

  // The last --scene wins, whichever form it has.
  auto named = parse({"--headless", "--scene", "2", "--scene", "TestTrack"});
  ASSERT_TRUE(named);
  // The name has to clear the index 2 set by the earlier --scene, or both forms would be set at
  // once.
  EXPECT_FALSE(named->sceneIndex);
  EXPECT_EQ(named->sceneName, "TestTrack");

  auto window = parse({"--frames", "3", "--screenshot", "shot.png"});
  ASSERT_TRUE(window) << window.error();
  EXPECT_FALSE(window->headless);
  EXPECT_EQ(window->screenshotPath, "shot.png");
}

// Holds a fragment, not the whole message, so the wording around it can change without breaking
// the case.
struct BadCase {
  std::vector<std::string_view> args;
  std::string fragment;
};

TEST(CommandLine, RefusesBadArgumentsWithOneLine) {
  // The numeric rows probe edges: "12x" starts with a valid number, 99999999999 does not fit in 32
  // bits, and nan compares false with any bound, so a plain range test can let it through. In
  // "path=#A.b" and "tag=[1]" the key is empty once the suffix is taken off.
  const BadCase cases[] = {
      {{"--headless", "--bogus"}, "unknown argument '--bogus'"},
      {{"headless"}, "unknown argument 'headless'"},
      {{"--headless", "--frames"}, "--frames needs a value"},
      {{"--headless", "--watch"}, "--watch needs a value"},
      {{"--headless", "--frames", "ten"}, "--frames: 'ten' is not"},
      {{"--headless", "--frames", "12x"}, "--frames: '12x' is not"},
      {{"--headless", "--frames", "-3"}, "--frames: '-3' is not"},
      {{"--headless", "--frames", "99999999999"}, "--frames: '99999999999'"},
      {{"--headless", "--dt", "0"}, "--dt: '0' is not"},
      {{"--headless", "--dt", "nan"}, "--dt: 'nan' is not"},
      {{"--headless", "--dt", "inf"}, "--dt: 'inf' is not"},
      {{"--headless", "--dt", "2"}, "--dt: '2' is not"},
      {{"--headless", "--every", "0"}, "--every: '0' is not"},
      {{"--headless", "--scene", "-1"}, "--scene: '-1' is not"},
      {{"--headless", "--scene", "99999999999"}, "--scene: '99999999999' is not"},
      {{"--headless", "--scene", ""}, "--scene: '' is not"},
      {{"--headless", "--prefs", ""}, "--prefs needs a file name"},
      {{"--headless", "--watch", "Moto"}, "must start with tag=, tags= or path="},
      {{"--headless", "--watch", "tag="}, "names no tag or path"},
      {{"--headless", "--watch", "path=#A.b"}, "names no tag or path"},
      {{"--headless", "--watch", "tag=Moto#MotoController"}, "must end in #Component.field"},
      {{"--headless", "--watch", "tag=Moto#.gear"}, "must end in #Component.field"},
      {{"--headless", "--watch", "tag=Moto#A."}, "must end in #Component.field"},
      {{"--headless", "--watch", "tag=Moto#A.b..c"}, "has an empty field name"},
      {{"--headless", "--watch", "tag=Moto[x]"}, "must end in [n]"},
      {{"--headless", "--watch", "tag=Moto[]"}, "must end in [n]"},
      {{"--headless", "--watch", "tag=[1]"}, "names no tag or path"},
      {{"--headless", "--watch", "tags=TrafficVehicle#A.b"}, "samples places only"},
      {{"--report", "r.json"}, "--report needs --headless"},
      {{"--watch", "tag=Moto"}, "--watch needs --headless"},
      {{"--input", "in.json"}, "--input needs --headless"},
      {{"--dt", "0.01"}, "--dt needs --headless"},
      {{"--realtime"}, "--realtime needs --headless"},
      {{"--headless", "--screenshot", "a.png"}, "--screenshot needs the window"},
      {{"--headless", "--sound", "a.wav"}, "--sound needs the window"},
      {{"--sound", ""}, "--sound needs a file name"},
  };
  for (const auto& c : cases) {
    std::string line;
    for (auto a : c.args) line += std::string(a) + " ";
    auto r = parse(c.args);
    // Ends the whole test at the first line wrongly accepted, because error() is read next; a
    // wrong message only marks a failure and the loop goes on.
    ASSERT_FALSE(r) << line;
    EXPECT_NE(r.error().find(c.fragment), std::string::npos) << line << "-> " << r.error();
    EXPECT_EQ(r.error().find('\n'), std::string::npos) << line;
  }
}

}  // namespace
}  // namespace motorua::app
