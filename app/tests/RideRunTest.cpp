// Rides of the shipped scenes in the real motorua executable, driven by input timelines and
// read back from the report: the test track and test ride, a crash and respawn, the city's
// start on foot, its radio, trick choice, photo mode and police reset, a delivery, traffic,
// and the garage.

#include <functional>

#include "app/tests/CliRun.h"

namespace {

using motorua::test::Cli;
using motorua::test::expectNoErrors;
using motorua::test::Outcome;
using motorua::test::readText;
using nlohmann::json;

// The menu's solo choice, which the game scene reads; traffic off, so that the road is the
// rider's alone and the World's random numbers pick the job as they always did.
constexpr const char* kSoloNoTraffic = R"({"int": {"Mode": 2, "trafficOn": 0}})";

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
  // Lifted from where it stood on the last frame before the walker (2.5 s): the standing bike
  // still rocks a few millimetres on its springs, so an earlier sample would measure the rocking.
  EXPECT_EQ(parked[24]["value"], false);
  EXPECT_NEAR(at(bike[25], 1) - at(bike[24], 1), 0.078f, 0.005f);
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
  std::string prefs = file("prefs.json", kSoloNoTraffic);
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

// The city's phone radio, trick choice, photo mode and police-chase reset, each from its own
// button once the rider is on the bike.
TEST_F(Cli, TheCitysRadioTrickChoicePhotoModeAndPoliceResetAnswerTheirButtons) {
  std::string input = file("city-hud.json", R"({"events": [
    {"time": 3.1, "type": "click", "path": "ChaveDescerUI/ChaveB"},
    {"time": 3.5, "type": "click", "path": "RadioHud/AbrirTelefone"},
    {"time": 3.8, "type": "click", "path": "RadioHud/Telefone/Tocar"},
    {"time": 4.1, "type": "click", "path": "RadioHud/Telefone/Fechar"},
    {"time": 4.4, "type": "click", "path": "TrickHud/Manobra1"},
    {"time": 4.7, "type": "click", "path": "PhotoHud/PhotoButton"},
    {"time": 5.3, "type": "click", "path": "PhotoHud/PhotoButton"},
    {"time": 5.6, "type": "click", "path": "RespawnHud/PoliceResetButton"}]})");
  std::string report = (dir / "city-hud-report.json").string();
  std::string prefs = file("prefs.json", kSoloNoTraffic);
  Outcome o = run({"--headless",
                   "--scene",
                   "Game",
                   "--frames",
                   "360",
                   "--every",
                   "6",
                   "--input",
                   input,
                   "--report",
                   report,
                   "--prefs",
                   prefs,
                   "--watch",
                   "path=RadioHud/Telefone/Status/Label#Text.text",
                   "--watch",
                   "tag=Moto#TricksController.Active",
                   "--watch",
                   "path=PhotoCamera",
                   "--watch",
                   "tag=Moto"});
  ASSERT_EQ(o.code, 0) << o.err;
  json r = json::parse(readText(report));
  EXPECT_EQ(r["events"], 8) << "every button was there to press";
  expectNoErrors(r);
  // Every 6 frames at 60 frames a second: sample i is at (i + 1) / 10 s.
  auto& radio = r["watches"][0]["samples"];
  auto& trick = r["watches"][1]["samples"];
  auto& photo = r["watches"][2]["samples"];
  EXPECT_EQ(radio[38]["value"], "Rádio Ligada") << radio[38].dump();
  EXPECT_FALSE(radio[42].contains("value")) << "the phone put away";
  EXPECT_NE(trick[42]["value"], 1);
  EXPECT_EQ(trick[45]["value"], 1) << "the trick chosen";
  EXPECT_FALSE(photo[45].contains("value"));
  EXPECT_TRUE(photo[48].contains("value")) << "photo mode";
  EXPECT_FALSE(photo[55].contains("value")) << "and back to the ride";
  // The police-chase reset puts the bike in the sunken square.
  auto& bike = r["watches"][3]["samples"];
  EXPECT_LT(bike[54]["value"]["position"][2].get<double>(), 5) << "still at the start";
  EXPECT_NEAR(bike[57]["value"]["position"][0].get<double>(), -170.14, 0.5);
  EXPECT_NEAR(bike[57]["value"]["position"][2].get<double>(), -111.455, 0.5);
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
  // Each stop brakes 6 m before its point and lets go of the brake as the bike comes to rest
  // (held on, the brake reverses). When the bike gets there after seconds of coasting depends on
  // the last bits of the ride, so a first run of the inputs so far finds the frame (a headless
  // run repeats its course frame for frame).
  auto whenFirst = [&](double from, double until, const std::function<bool(const json&)>& reached) {
    std::string probe = (dir / "city-probe.json").string();
    Outcome o =
        run({"--headless", "--scene", "Game", "--frames", std::to_string(int(until * 60)),
             "--every", "1", "--input",
             file("city-probe-input.json", json({{"events", events}}).dump()), "--report", probe,
             "--prefs", file("probe-prefs.json", kSoloNoTraffic), "--watch", "tag=Moto"});
    EXPECT_EQ(o.code, 0) << o.err;
    json course = json::parse(readText(probe));
    for (auto& s : course["watches"][0]["samples"])
      if (s["time"].get<double>() > from && s.contains("value") && reached(s["value"]))
        return s["time"].get<double>();
    ADD_FAILURE() << "not reached between " << from << " s and " << until << " s";
    return until;
  };
  auto stopAt = [&](double z, double from) {
    double braking = whenFirst(from, from + 20, [&](const json& bike) {
      return bike["position"][2].get<double>() >= z - 6;
    });
    at(braking, "press", brake);
    double still = whenFirst(braking, braking + 5, [&](const json& bike) {
      auto v = bike["velocity"];
      return std::hypot(v[0].get<double>(), v[1].get<double>(), v[2].get<double>()) < 0.2;
    });
    at(still, "release", brake);
    return still + 0.5;
  };
  at(kCityGetOn, "click", kGetOnKey);
  at(3.5, "press", forward);
  at(6.0, "release", forward);
  const double pickUp = stopAt(100, 6.0);
  at(pickUp, "click", "EntregaHud/Coletar");
  at(pickUp + 0.5, "press", forward);
  at(pickUp + 3.0, "release", forward);
  const double delivery = stopAt(200, pickUp + 3.0);
  at(delivery, "click", "EntregaHud/Entregar");
  std::string input = file("city.json", json({{"events", events}}).dump());
  std::string report = (dir / "city-report.json").string();
  std::string prefs = file("prefs.json", kSoloNoTraffic);
  Outcome o = run({"--headless",
                   "--scene",
                   "Game",
                   "--frames",
                   std::to_string(int((delivery + 1.5) * 60)),
                   "--every",
                   "6",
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
  for (auto [time, z] : {std::pair{pickUp + 0.1, 100.0}, std::pair{delivery, 200.0}}) {
    auto p = sample(0, time)["value"]["position"];
    EXPECT_NEAR(p[2].get<double>(), z, 2.5) << time;
    EXPECT_NEAR(p[0].get<double>(), 0, 1) << time;
  }
  EXPECT_EQ(sample(1, pickUp + 0.1)["value"], 0.0) << "nothing paid for the pick-up";
  EXPECT_EQ(sample(2, pickUp + 0.1)["value"], "R$ 0");
  // The bag rides on the bike between the two stops (a hidden object reads as missing).
  EXPECT_TRUE(sample(3, pickUp - 2.0).contains("missing")) << "no bag before the pick-up";
  EXPECT_FALSE(sample(3, pickUp + 6.5).contains("missing")) << "the bag during the delivery";
  EXPECT_TRUE(sample(3, delivery + 1.0).contains("missing")) << "delivered";
  double paid = sample(1, delivery + 1.0)["value"].get<double>();
  EXPECT_GE(paid, 20);
  EXPECT_LE(paid, 50);
  // Shown as "R$ 39,68": a comma for the cents.
  std::string shown = sample(2, delivery + 1.0)["value"];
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
