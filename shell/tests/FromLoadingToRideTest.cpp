// The game as a player meets it, in the real executable: the loading scene, the menu after the
// loading delay, the second bike unlocked by its lock panel's button and confirmed, the solo
// ride on it; then a second run of the game on the same device, where the unlock and the
// confirmed bike are still there.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/core/Json.h"
#include "testkit/Process.h"

namespace motorua {
namespace {

namespace fs = std::filesystem;

class FromLoadingToRide : public ::testing::Test {
 protected:
  fs::path dir =
      fs::temp_directory_path() / ("motorua-ride-" + std::to_string(::getpid()) + "-" +
                                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
  fs::path prefs = dir / "prefs.json";
  fs::path report = dir / "report.json";

  void SetUp() override { fs::create_directories(dir); }
  void TearDown() override { fs::remove_all(dir); }

  /// One headless run of the game from the loading scene with `events` as its input.
  Json run(const std::string& events, int frames) {
    std::ofstream((dir / "input.json").string()) << R"({"events": [)" << events << "]}";
    test::Outcome o = test::runProgram(MOTORUA_BINARY,
                                       {"--headless",
                                        "--scene",
                                        "Loading",
                                        "--frames",
                                        std::to_string(frames),
                                        "--input",
                                        (dir / "input.json").string(),
                                        "--prefs",
                                        prefs.string(),
                                        "--report",
                                        report.string(),
                                        "--every",
                                        "15",
                                        "--watch",
                                        "path=Shell#SelectMoto.SelectedIndexBike",
                                        "--watch",
                                        "tag=Moto",
                                        "--watch",
                                        "tag=Moto#MotoController.engineSettings.topSpeed",
                                        "--watch",
                                        "path=Moto/Hull#MeshRenderer.materials"},
                                       dir);
    EXPECT_EQ(o.code, 0) << o.err;
    auto r = Json::parse(test::readText(report));
    if (!r) {
      ADD_FAILURE() << "no report: " << r.error() << "\n" << o.err;
      return {};
    }
    return r.value();
  }
  static const Json::Array& samples(const Json& r, size_t watch) {
    return r.find("watches")->items().at(watch).find("samples")->items();
  }
  /// The first sampled time at which the watch has a value, or -1.
  static double firstSeen(const Json& r, size_t watch) {
    for (auto& s : samples(r, watch))
      if (s.find("value")) return s.find("time")->asNumber();
    return -1;
  }
  int storedInt(const char* key) {
    auto p = Json::parse(test::readText(prefs));
    if (!p) return -1000;
    const Json* ints = p.value().find("int");
    const Json* v = ints ? ints->find(key) : nullptr;
    return v ? static_cast<int>(v->asInteger()) : -1000;
  }
  /// topSpeed and hull material of the second bike, as its template sets them.
  static std::pair<double, std::string> secondBike() {
    auto t =
        Json::parse(test::readText(fs::path(MOTORUA_CONTENT_DIR) / "templates/PlayerSpawner.json"));
    std::string id =
        t.value().find("components")->items().at(1).find("prefabs")->items().at(1).asString();
    auto v =
        Json::parse(test::readText(fs::path(MOTORUA_CONTENT_DIR) / ("templates/" + id + ".json")));
    double top = 0;
    std::string material;
    for (auto& o : v.value().find("overrides")->items()) {
      if (const Json* type = o.find("type"); type && type->asString() == "MotoController")
        top = o.find("engineSettings")->find("topSpeed")->asNumber();
      if (const Json* obj = o.find("object"); obj && obj->asString() == "Hull")
        material = o.find("materials")->items().at(0).asString();
    }
    return {top, material};
  }
};

TEST_F(FromLoadingToRide, UnlockConfirmAndRideTheSecondBikeThenFindItAgainNextRun) {
  // 60 frames a second: the menu is there from 2 s; the city from 3.2 s, on foot beside the
  // bike from 5.7 s; the rider gets on at 6.4 s.
  Json r = run(R"(
    {"time": 2.5, "type": "click", "path": "MenuHud/Carrossel/Direita"},
    {"time": 2.7, "type": "click", "path": "MenuHud/Bloqueios/PainelLink/Desbloquear"},
    {"time": 2.9, "type": "click", "path": "MenuHud/Carrossel/Selecionar"},
    {"time": 3.1, "type": "click", "path": "MenuHud/Carrossel/Jogar"},
    {"time": 6.4, "type": "click", "path": "ChaveDescerUI/ChaveB"},
    {"time": 7.5, "type": "keyDown", "key": "w"})",
               780);
  ASSERT_TRUE(r.isObject());
  EXPECT_EQ(r.find("events")->asInteger(), 6) << "every click found its button";
  EXPECT_EQ(r.find("scene")->find("name")->asString(), "Game");
  double menuAt = firstSeen(r, 0);
  EXPECT_GE(menuAt, 2.0);
  EXPECT_LE(menuAt, 2.0 + 15.0 / 60 + 1e-6) << "the menu comes with the loading delay";

  EXPECT_EQ(storedInt("bikeUnlocked1"), 1);
  EXPECT_EQ(storedInt("IdBike"), 1);
  EXPECT_EQ(storedInt("Selected"), 1);
  EXPECT_EQ(storedInt("Mode"), 2) << "a solo ride";

  // The bike in the city is the second one, and it rides.
  auto [topSpeed, material] = secondBike();
  const Json& top = samples(r, 2).back();
  ASSERT_TRUE(top.find("value")) << top.dump();
  EXPECT_EQ(top.find("value")->asNumber(), topSpeed);
  const Json& hull = samples(r, 3).back();
  ASSERT_TRUE(hull.find("value")) << hull.dump();
  EXPECT_EQ(hull.find("value")->items().at(0).asString(), material);
  const Json& last = samples(r, 1).back();
  ASSERT_TRUE(last.find("value")) << last.dump();
  double speed = 0;
  for (auto& c : last.find("value")->find("velocity")->items())
    speed += c.asNumber() * c.asNumber();
  EXPECT_GT(speed, 10.0 * 10.0) << "riding on at over 10 m/s";

  // The next run: the carousel starts on the second bike, unlocked; playing rides it again.
  r = run(R"({"time": 2.5, "type": "click", "path": "MenuHud/Carrossel/Jogar"})", 240);
  ASSERT_TRUE(r.isObject());
  EXPECT_EQ(r.find("events")->asInteger(), 1);
  EXPECT_EQ(r.find("scene")->find("name")->asString(), "Game");
  bool sawMenu = false;
  for (auto& s : samples(r, 0))
    if (const Json* v = s.find("value")) {
      sawMenu = true;
      EXPECT_EQ(v->asInteger(), 1);
    }
  EXPECT_TRUE(sawMenu);
  EXPECT_EQ(samples(r, 2).back().find("value")->asNumber(), topSpeed);
}

}  // namespace
}  // namespace motorua
