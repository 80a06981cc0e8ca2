#pragma once
// What the tests of the real motorua executable share: a test folder per test, runs of the
// program with HOME pointed into it and no display, and a headless run watching the walk mode.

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

namespace motorua::test {

/// No error in a run's log. These runs start no ad server, so the rewarded ad of the ride
/// scenes cannot load; that one failure is the ads' own business (their tests run a server).
inline void expectNoErrors(const nlohmann::json& report) {
  for (auto& line : report["log"]) {
    std::string text = line["text"];
    if (text.starts_with("Rewarded ad failed to load an ad with error : code 2: no answer"))
      continue;
    EXPECT_NE(line["level"], "error") << text;
  }
}

inline int lines(const std::string& s) {
  int n = 0;
  for (char c : s) n += c == '\n';
  return n;
}

class Cli : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() /
          ("motorua-cli-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir / "home");
  }
  void TearDown() override { std::filesystem::remove_all(dir); }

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
    nlohmann::json walker, key, bike, parked, loading, camera;  // parked: the bike is kinematic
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
    nlohmann::json r = nlohmann::json::parse(readText(report));
    EXPECT_EQ(r["events"], events);
    expectNoErrors(r);
    auto& w = r["watches"];
    return {w[0]["samples"], w[1]["samples"], w[2]["samples"],
            w[3]["samples"], w[4]["samples"], w[5]["samples"]};
  }
  static bool shown(const nlohmann::json& sample) { return sample.contains("value"); }
  static float at(const nlohmann::json& sample, int axis) {
    return sample["value"]["position"][axis].get<float>();
  }

  std::filesystem::path dir;
};

}  // namespace motorua::test
