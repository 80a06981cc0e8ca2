// The headless runner rides the test ride scene from an input timeline that holds the
// on-screen throttle button, and reports the bike's speed and gear. The test starts the solo
// session the way the game scene's room connection does (a host on the loopback address whose
// player object is the player's bike); everything else is the runner's own path.

#include <gtest/gtest.h>

#include <filesystem>

#include <nlohmann/json.hpp>

#include "app/CommandLine.h"
#include "app/Runner.h"
#include "platform/core/World.h"
#include "platform/net/NetworkManager.h"

namespace motorua::test {
namespace {

using json = nlohmann::json;

TEST(HeadlessRide, HoldingTheThrottleButtonForFiveSecondsEndsAboveTenMetresASecond) {
  std::string input = std::string(MOTORUA_CONTROLS_TEST_DATA) + "/HoldThrottle.json";
  std::vector<std::string_view> args{
      "--headless",
      "--scene",
      "TestRide",
      "--frames",
      "360",
      "--every",
      "30",
      "--input",
      input,
      "--watch",
      "tag=Moto",
      "--watch",
      "tag=Moto#MotoController.engineSettings.currentGear",
      "--watch",
      "path=Moto/DrivingControls/Forward#MobileButtonHandler.buttonPressed"};
  auto cl = app::parseCommandLine(args);
  ASSERT_TRUE(cl) << cl.error();
  app::HeadlessRunner runner(cl.value());
  auto ready = runner.prepare();
  ASSERT_TRUE(ready) << ready.error();

  World& world = runner.world();
  GameObject& net = world.createObject("NetworkManager");
  net.setTag("MultiplayerObj");
  auto& manager = net.addComponent<NetworkManager>();
  manager.playerPrefab = TemplateRef{"PlayerMoto"};
  manager.setConnectionData("127.0.0.1", 0);
  ASSERT_TRUE(manager.startHost().ok());

  runner.run();
  json report = json::parse(runner.report());
  EXPECT_EQ(report["events"], 2);
  for (auto& line : report["log"])
    for (const char* part :
         {"MobileController0", "MobileButtonHandler", "TrocarCamera", "MotoCamera"})
      EXPECT_EQ(line["text"].get<std::string>().find(part), std::string::npos)
          << line["text"].get<std::string>();

  // Samples every 30 frames at 60 frames a second: index i is at (i + 1) / 2 s.
  auto& motion = report["watches"][0]["samples"];
  auto& gear = report["watches"][1]["samples"];
  auto& button = report["watches"][2]["samples"];
  ASSERT_EQ(motion.size(), 12u);
  EXPECT_EQ(button[0]["value"], 0) << "nothing pressed at 0.5 s";
  EXPECT_EQ(button[10]["value"], 1) << "held at 5.5 s";
  EXPECT_EQ(button[11]["value"], 0) << "released at 6 s, after 5 s held";
  ASSERT_TRUE(motion.back().contains("value")) << motion.back().dump();
  auto v = motion.back()["value"]["velocity"];
  float speed = std::hypot(v[0].get<float>(), v[1].get<float>(), v[2].get<float>());
  EXPECT_GT(speed, 10) << "after 5 s of throttle";
  ASSERT_TRUE(gear.back().contains("value")) << gear.back().dump();
  EXPECT_GE(gear.back()["value"].get<int>(), 2);
}

}  // namespace
}  // namespace motorua::test
