// Rooms through the real motorua-services: a host that creates its room over the relay and a
// client that joins it, the heartbeat and the focus watchdog, and every failure ending in the
// menu with its stored text.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "platform/net/NetworkManager.h"
#include "platform/services/OnlineServices.h"
#include "session/RoomConnection.h"
#include "session/tests/SessionContent.h"
#include "testkit/ServicesProcess.h"

namespace motorua {
namespace {

namespace fs = std::filesystem;
using motorua::test::ServicesProcess;

struct Choice {
  int mode = 0;
  std::string name = "Sala1";
  int players = 3;
  std::string id;
};

class Rooms : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("motorua-rooms-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    server = std::make_unique<ServicesProcess>(MOTORUA_SERVICES_BINARY, dir.string());
    ASSERT_TRUE(server->started()) << server->firstLine();
    test::writeSessionContent(content);
  }
  void TearDown() override {
    closeDevices();
    if (server) server->stop();
    fs::remove_all(dir);
  }

  /// Leaves each device's scene as the game does and lets the room call answer, so no call is
  /// still in flight when its World goes.
  void closeDevices() {
    for (auto& d : devices)
      if (RoomConnection* r = roomOf(*d)) d->world->destroy(r->gameObject());
    pumpUntil([&] {
      for (auto& d : devices)
        if (NetworkManager::of(*d->world)) return false;
      return true;
    });
    devices.clear();
  }

  /// A game device whose scene holds a room connection that starts from `c`. A client signs in
  /// first, as the start-up scene does before the menu.
  test::GameDevice& device(const Choice& c, double frameDelta = 1.0 / 60) {
    ServicesSettings settings;
    settings.servicesUrl = server->baseUrl();
    test::DeviceSetup s = test::sessionSetup(content, [c, settings](World& w) {
      w.prefs().setInt("Mode", c.mode);
      w.prefs().setString("LobbyName", c.name);
      w.prefs().setInt("LobbyMaxPlayers", c.players);
      w.prefs().setString("ID", c.id);
      w.addSystem<OnlineServices>(w).useSettings(settings);
      GameObject& screen = w.createObject("Loading");
      screen.setTag("LoadingScreen");
      screen.setActive(false);
    });
    s.frameDelta = frameDelta;
    devices.push_back(std::make_unique<test::GameDevice>(s));
    test::GameDevice& d = *devices.back();
    d.manager->gameObject().setTag("MultiplayerObj");
    if (c.mode == 1) {
      OnlineServices& svc = servicesOf(d);
      Task<void> init = svc.initialize();
      EXPECT_TRUE(pumpUntil([&] { return init.done(); }));
      Task<void> in = svc.signInAnonymously();
      EXPECT_TRUE(pumpUntil([&] { return in.done(); }));
    }
    auto& room = d.world->createObject("RoomConnection").addComponent<RoomConnection>();
    room.loadingScreen = d.world->find("Loading");
    return d;
  }
  static RoomConnection* roomOf(test::GameDevice& d) {
    return d.world->findObjectOfType<RoomConnection>(true);
  }
  static OnlineServices& servicesOf(test::GameDevice& d) {
    return *d.world->system<OnlineServices>();
  }
  void pump() {
    std::vector<World*> worlds;
    for (auto& d : devices) {
      d->world->frame();
      worlds.push_back(d->world.get());
    }
    test::answerCalls(worlds);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  bool pumpUntil(const std::function<bool()>& done, int maxFrames = 10000) {
    return test::runUntil(done, maxFrames, [&] { pump(); });
  }
  /// Runs `seconds` of every device's virtual clock.
  void runFor(double seconds) {
    double until = devices.front()->world->realTime() + seconds;
    while (devices.front()->world->realTime() < until) pump();
  }
  bool hosting(test::GameDevice& d) {
    RoomConnection* r = roomOf(d);
    NetworkManager* m = NetworkManager::of(*d.world);
    return r && !r->lobby.id.empty() && m && m->isHost();
  }
  /// The rooms the lobby lists now, asked through `d`'s services.
  std::vector<Room> listed(test::GameDevice& d) {
    QueryOptions q;
    q.filters.push_back({});
    q.order.push_back({});
    Task<QueryResponse> t = servicesOf(d).queryRooms(q);
    EXPECT_TRUE(pumpUntil([&] { return t.done(); }));
    return t.await_resume().results;
  }
  static int count(test::GameDevice& d, std::string_view line) {
    int n = 0;
    for (auto& e : d.world->log().entries()) n += e.text == line;
    return n;
  }
  static std::string error(test::GameDevice& d) { return d.world->prefs().getString("error", ""); }
  static int menuLoads(test::GameDevice& d) { return d.world->prefs().getInt("test.menuLoads", 0); }

  fs::path dir;
  test::ContentDir content;
  std::unique_ptr<ServicesProcess> server;
  std::vector<std::unique_ptr<test::GameDevice>> devices;
};

TEST_F(Rooms, AClientJoinsTheHostsRoomRidesWithItAndIsToldWhenTheHostLeaves) {
  test::GameDevice& host = device({});
  ASSERT_TRUE(pumpUntil([&] { return hosting(host); })) << error(host);
  RoomConnection& hostRoom = *roomOf(host);
  EXPECT_FALSE(host.world->findWithTag("LoadingScreen")) << "hidden once hosting";
  EXPECT_TRUE(pumpUntil([&] { return count(host, "Here") == 1; })) << "the first probe at once";
  // 13 s of the host's clock later, the second probe, answered over real HTTP. Counted before
  // anything else runs: this clock runs several times faster than the wall clock, so a join
  // that waits on the network (longer on a loaded machine) would let further probes through.
  runFor(12.9);
  EXPECT_EQ(count(host, "Here"), 1) << "not before 13 s";
  runFor(0.2);
  EXPECT_TRUE(pumpUntil([&] { return count(host, "Here") >= 2; }));
  EXPECT_EQ(count(host, "Here"), 2);

  std::vector<Room> rooms = listed(host);
  ASSERT_EQ(rooms.size(), 1u);
  EXPECT_EQ(rooms[0].name, "Sala1");
  EXPECT_EQ(rooms[0].maxPlayers, 3);
  EXPECT_EQ(rooms[0].data.at("VERSION").value, std::string(host.world->app().version()));
  EXPECT_EQ(rooms[0].data.count("START_KEY"), 0u) << "members only";

  auto joinPressed = std::chrono::steady_clock::now();
  test::GameDevice& client = device({1, "", 0, hostRoom.lobby.id});
  ASSERT_TRUE(pumpUntil([&] { return host.bikes().size() == 2 && client.bikes().size() == 2; }))
      << error(client);
  // Reported, not asserted: the time from the join to both bikes riding on both devices.
  double joinSeconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - joinPressed).count();
  RecordProperty("join_to_riding_seconds", std::to_string(joinSeconds));
  std::printf("join to riding on loopback through the relay: %.3f s\n", joinSeconds);
  EXPECT_TRUE(pumpUntil([&] { return !client.world->findWithTag("LoadingScreen"); }));
  EXPECT_NE(client.bikeOwnedBy(1), nullptr);
  EXPECT_TRUE(client.world->log().contains("Joined Relay Server?: True", LogLevel::Info));
  EXPECT_EQ(roomOf(client)->lobby.data.count("START_KEY"), 1u);
  EXPECT_EQ(listed(client).at(0).playerCount, 2);

  hostRoom.DestroyThis();
  ASSERT_TRUE(pumpUntil([&] { return client.world->sceneIndex() == 1; }));
  EXPECT_EQ(error(client), RoomConnection::kHostLeft);
  EXPECT_TRUE(pumpUntil([&] { return host.world->sceneIndex() == 1; }));
  EXPECT_EQ(error(host), "");
  EXPECT_TRUE(pumpUntil([&] { return listed(host).empty(); })) << "the host deleted its room";
  // Each goes once its own room call has answered.
  EXPECT_TRUE(pumpUntil([&] { return NetworkManager::of(*client.world) == nullptr; }));
  EXPECT_TRUE(pumpUntil([&] { return NetworkManager::of(*host.world) == nullptr; }));
  runFor(0.5);
  EXPECT_EQ(menuLoads(client), 1);
  EXPECT_EQ(menuLoads(host), 1);
}

// The World may go (the game quits) while a room call is still pending: the coroutines waiting
// on it are released with it, which LeakSanitizer checks in the sanitizer build.
TEST_F(Rooms, AWorldGoingWithARoomCallInFlightLeavesNothingBehind) {
  enum class When { Starting, Leaving };
  for (When when : {When::Starting, When::Leaving}) {
    test::GameDevice& host = device({});
    if (when == When::Leaving) {
      ASSERT_TRUE(pumpUntil([&] { return hosting(host); })) << error(host);
      roomOf(host)->DestroyThis();
    }
    host.world->frame();  // the session starts, or the room's deletion is sent
    EXPECT_GT(servicesOf(host).callsInFlight(), 0);
    EXPECT_NE(NetworkManager::of(*host.world), nullptr) << "the call has not answered yet";
    devices.clear();
  }
}

TEST_F(Rooms, EveryFailureEndsInTheMenuWithItsText) {
  // A device of its own creates a room that only one player fits in.
  test::GameDevice& other = device({7, "", 0, ""});
  OnlineServices& svc = servicesOf(other);
  Task<void> init = svc.initialize();
  ASSERT_TRUE(pumpUntil([&] { return init.done(); }));
  Task<void> in = svc.signInAnonymously();
  ASSERT_TRUE(pumpUntil([&] { return in.done(); }));
  Task<Room> full = svc.createRoom("Cheia", 1, {});
  ASSERT_TRUE(pumpUntil([&] { return full.done(); }));
  std::string fullId = full.await_resume().id;

  struct Case {
    Choice choice;
    const char* text;
    const char* message;  // inside the service's own message
  } cases[] = {
      {{0, "Sala1", 0, ""}, RoomConnection::kHostFailure, "relay allocation refused"},
      {{0, "bad\x01name", 3, ""}, RoomConnection::kHostFailure, "name must be"},
      {{1, "", 0, "no-such-room"}, RoomConnection::kJoinFailure, "lobby not found"},
      {{1, "", 0, fullId}, RoomConnection::kJoinFailure, "lobby is full"},
  };
  for (const Case& c : cases) {
    test::GameDevice& d = device(c.choice);
    ASSERT_TRUE(pumpUntil([&] { return d.world->sceneIndex() == 1; })) << c.message;
    std::string e = error(d);
    EXPECT_EQ(e.rfind(c.text, 0), 0u) << e;
    std::string message = e.substr(std::string(c.text).size());
    EXPECT_NE(message.find(c.message), std::string::npos) << e;
    EXPECT_TRUE(d.world->log().contains(message, LogLevel::Error)) << message;
    runFor(0.2);
    EXPECT_EQ(NetworkManager::of(*d.world), nullptr);
    EXPECT_EQ(menuLoads(d), 1) << c.message;
  }
  std::vector<Room> rooms = listed(other);
  ASSERT_EQ(rooms.size(), 1u) << "no room is left behind by a failed host";
  EXPECT_EQ(rooms[0].name, "Cheia");
}

TEST_F(Rooms, AFailedRelayProbeEndsTheRoomWithTheHeartbeatText) {
  test::GameDevice& host = device({});
  ASSERT_TRUE(pumpUntil([&] { return hosting(host); })) << error(host);
  roomOf(host)->lobbyAll.allocationId = "gone";
  runFor(13.1);
  ASSERT_TRUE(pumpUntil([&] { return host.world->sceneIndex() == 1; }));
  std::string e = error(host);
  EXPECT_EQ(e.rfind(RoomConnection::kProbeFailure, 0), 0u) << e;
  EXPECT_GT(e.size(), std::string(RoomConnection::kProbeFailure).size()) << "with the message";
  EXPECT_EQ(count(host, "Leaving"), 1);
  EXPECT_TRUE(pumpUntil([&] { return listed(host).empty(); }));
  runFor(0.5);
  EXPECT_EQ(menuLoads(host), 1);
}

TEST_F(Rooms, TheWatchdogLeavesOnlyAfterTheGraceInTheBackground) {
  struct Case {
    double lostAt, backAt;  // s after hosting started; backAt 0: never
    bool leaves;
  } cases[] = {{10, 30, false}, {45, 50, false}, {45, 0, true}};
  for (const Case& c : cases) {
    closeDevices();
    test::GameDevice& host = device({}, 0.05);
    ASSERT_TRUE(pumpUntil([&] { return hosting(host); })) << error(host);
    std::string id = roomOf(host)->lobby.id;
    double start = host.world->time();
    auto at = [&](double t) {
      while (host.world->time() - start < t) pump();
    };
    at(c.lostAt);
    host.world->app().postFocus(false);
    pump();
    if (c.lostAt >= 40) {
      EXPECT_TRUE(host.world->log().contains("Waiting for 40 seconds;", LogLevel::Info));
    }
    if (c.backAt > 0) {
      at(c.backAt);
      host.world->app().postFocus(true);
    }
    at(c.lostAt + 41);
    pump();
    EXPECT_EQ(host.world->sceneIndex() == 1, c.leaves) << c.lostAt << " " << c.backAt;
    EXPECT_EQ(count(host, "Leaving"), c.leaves ? 1 : 0);
    if (c.leaves) {
      EXPECT_TRUE(pumpUntil([&] {
        for (const Room& r : listed(host))
          if (r.id == id) return false;
        return true;
      })) << "the host deleted its room";
      EXPECT_EQ(NetworkManager::of(*host.world), nullptr);
    }
    // Focus lost for a while does not end the heartbeat: it probes again once it is back.
    if (!c.leaves) {
      int before = count(host, "Here");
      runFor(13.1);
      EXPECT_TRUE(pumpUntil([&] { return count(host, "Here") > before; }));
    }
  }
}

}  // namespace
}  // namespace motorua
