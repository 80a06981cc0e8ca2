// The relay end to end: the real motorua-services as a process, its relay calls through the
// game's services client and over plain HTTP, and two game Worlds (a host and its client)
// riding one session through the relay's tunnel.

#include <gtest/gtest.h>
#include <httplib.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <thread>

#include "platform/core/Base64Url.h"
#include "platform/net/NetworkSystem.h"
#include "platform/services/OnlineServices.h"
#include "testkit/ServicesProcess.h"
#include "testkit/game/GameKit.h"

namespace motorua::server {
namespace {

namespace fs = std::filesystem;
using motorua::test::ServicesProcess;
using nlohmann::json;

struct Reply {
  int status = 0;
  json body;
};

class RelaySession : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("motorua-relay-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    server = std::make_unique<ServicesProcess>(MOTORUA_SERVICES_BINARY, dir.string());
    ASSERT_TRUE(server->started()) << server->firstLine();
    http = std::make_unique<httplib::Client>("127.0.0.1", server->httpPort());
  }
  void TearDown() override {
    session.devices.clear();
    if (server) server->stop();
    fs::remove_all(dir);
  }

  Reply call(const std::string& method, const std::string& path, const std::string& token,
             const json& body = json::object()) {
    httplib::Headers h;
    if (!token.empty()) h.emplace("Authorization", "Bearer " + token);
    auto r =
        method == "GET" ? http->Get(path, h) : http->Post(path, h, body.dump(), "application/json");
    if (!r) return {};
    return {r->status, r->body.empty() ? json() : json::parse(r->body)};
  }
  std::string signIn() {
    Reply r = call("POST", "/v1/auth/anonymous", "");
    EXPECT_EQ(r.status, 200);
    return r.body.value("accessToken", "");
  }
  static RelayData relayDataOf(const Allocation& a, std::string hostConnectionData = {}) {
    RelayData d;
    d.allocationId = a.allocationId;
    d.host = a.relayHost;
    d.port = a.relayPort;
    d.key = a.key;
    d.connectionData = a.connectionData;
    d.hostConnectionData = std::move(hostConnectionData);
    d.connectionType = a.connectionType;
    return d;
  }
  static RelayData relayDataOf(const JoinAllocation& a) {
    return relayDataOf(static_cast<const Allocation&>(a), a.hostConnectionData);
  }

  /// A game device with the services client pointed at the server, signed in.
  test::GameDevice& addDevice() {
    if (session.setup.types == nullptr) session.setup = test::gameSetup();
    session.devices.push_back(std::make_unique<test::GameDevice>(session.setup));
    test::GameDevice& d = *session.devices.back();
    auto& services = d.world->addSystem<OnlineServices>(*d.world);
    ServicesSettings settings;
    settings.servicesUrl = server->baseUrl();
    services.useSettings(settings);
    await(d, services.initialize());
    await(d, services.signInAnonymously());
    return d;
  }
  static OnlineServices& servicesOf(test::GameDevice& d) {
    return *d.world->system<OnlineServices>();
  }
  /// Runs the device's frames until the task is done (bounded), then its outcome.
  template <class T>
  T await(test::GameDevice& d, Task<T> task) {
    EXPECT_TRUE(finish(d, task));
    return task.await_resume();
  }
  template <class T>
  bool finish(test::GameDevice& d, const Task<T>& task) {
    return test::runUntil([&] { return task.done(); }, 10000,
                          [&] {
                            d.world->frame();
                            std::this_thread::sleep_for(std::chrono::milliseconds(1));
                          });
  }
  /// "ok", or the failure as "RelayServiceError reason: message".
  template <class T>
  std::string failureOf(test::GameDevice& d, Task<T> task) {
    if (!finish(d, task)) return "pending";
    try {
      task.await_resume();
    } catch (const RelayServiceError& e) {
      return "RelayServiceError " + e.reason() + ": " + e.what();
    }
    return "ok";
  }
  // Frames with a breath between them: the relay is another process, on real time.
  bool pumpUntil(const std::function<bool()>& done, int maxFrames = 4000) {
    return test::runUntil(done, maxFrames, [&] {
      session.pump();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
  }

  fs::path dir;
  std::unique_ptr<ServicesProcess> server;
  std::unique_ptr<httplib::Client> http;
  test::BasicSession<test::GameDevice> session;
};

TEST_F(RelaySession, AHostAndItsClientRideOneSessionThroughTheRelay) {
  test::GameDevice& host = addDevice();
  test::GameDevice& client = addDevice();
  OnlineServices& hostServices = servicesOf(host);
  OnlineServices& clientServices = servicesOf(client);
  Allocation alloc = await(host, hostServices.createAllocation(1));
  EXPECT_EQ(alloc.connectionType, "dtls");
  EXPECT_EQ(alloc.relayPort, server->relayPort());
  std::string code = await(host, hostServices.getJoinCode(alloc.allocationId));
  JoinAllocation joined = await(client, clientServices.joinAllocation(code));
  EXPECT_EQ(joined.allocationId, alloc.allocationId);
  EXPECT_EQ(joined.hostConnectionData, alloc.connectionData);

  host.manager->setRelayData(relayDataOf(alloc));
  ASSERT_TRUE(host.manager->startHost().ok());
  client.manager->setRelayData(relayDataOf(joined));
  ASSERT_TRUE(client.manager->startClient().ok());
  ASSERT_TRUE(pumpUntil([&] { return client.manager->isConnectedClient(); }))
      << client.manager->disconnectReason();
  EXPECT_EQ(client.manager->localClientId(), 1u);
  // Its one place is bound now: a further join is refused, in words that say so.
  test::GameDevice& third = addDevice();
  std::string full = failureOf(third, servicesOf(third).joinAllocation(code));
  EXPECT_EQ(full.rfind("RelayServiceError allocation_full: ", 0), 0u) << full;
  EXPECT_NE(full.find("join"), std::string::npos) << full;

  // A bike each, seen on both sides; each owner's replicated values reach the other side.
  test::spawnBike(host, 0, {0, 0.3f, 0});
  test::spawnBike(host, 1, {4, 0.3f, 0});
  ASSERT_TRUE(pumpUntil([&] { return client.bikes().size() == 2; }));
  MotoController* mine = client.bikeOwnedBy(1);
  MotoController* theirs = host.bikeOwnedBy(0);
  ASSERT_TRUE(mine && theirs);
  ASSERT_TRUE(mine->playerName.trySet(FixedString32("Ana")).ok());
  ASSERT_TRUE(mine->message.trySet(FixedString512("oi do cliente")).ok());
  ASSERT_TRUE(theirs->message.trySet(FixedString512("oi do host")).ok());
  ASSERT_TRUE(pumpUntil([&] {
    MotoController* a = host.bikeOwnedBy(1);
    MotoController* b = client.bikeOwnedBy(0);
    return a && b && a->playerName.value().str() == "Ana" &&
           a->message.value().str() == "oi do cliente" && b->message.value().str() == "oi do host";
  }));

  // Everything the client's transport sent is accounted for, command by command, and the tunnel
  // carried it to the relay with its own framing on top.
  const NetworkSystem& net = *client.world->system<NetworkSystem>();
  net::SentTraffic t = net.sentTraffic();
  EXPECT_EQ(t.headers + t.acks + t.pings + t.reliable + t.resent + t.unreliable + t.other,
            net.bytesSent());
  EXPECT_GT(t.reliable, net.sentMessages().vars) << "the values went reliably, with headers";
  EXPECT_GT(t.acks, 0u);
  EXPECT_GT(t.tunnel, net.bytesSent() + 16 * t.tunnelDatagrams) << "each sealed and framed";

  // Acknowledgements ride in the client's next datagram: with the host's values and the
  // client's pose changing at every tick, the tunnel carries far fewer datagrams than ENet sent.
  // The host's value moves by more than its network step every frame: a value that went back
  // and forth each frame would be the same at every tick, and an unchanged value is not sent.
  // Ride at least 120 frames (6 m) and until the client has acknowledged at least 40 of the
  // host's updates (how many frames that takes depends on how busy the machine is).
  net::SentTraffic from = net.sentTraffic();
  int f = 0;
  ASSERT_TRUE(
      test::runUntil([&] { return f >= 120 && net.sentTraffic().acks - from.acks > 8u * 40; }, 2000,
                     [&] {
                       theirs->rawCustomAccelerationAxis.set(0.002f * float(f % 500));
                       mine->transform().setPosition({0, 0.3f, 0.05f * float(f)});
                       ++f;
                       session.pump();
                       std::this_thread::sleep_for(std::chrono::milliseconds(1));
                     }))
      << "the host's updates, one per tick, are acknowledged";
  t = net.sentTraffic();
  std::uint64_t datagrams = t.datagrams - from.datagrams;
  std::uint64_t sealed = t.tunnelDatagrams - from.tunnelDatagrams;
  EXPECT_LT(sealed * 4, datagrams * 3) << datagrams << " from ENet, " << sealed << " sealed";
  // And everything still arrives.
  const float last = 0.002f * float((f - 1) % 500);
  EXPECT_TRUE(pumpUntil([&] {
    return std::fabs(client.bikeOwnedBy(0)->rawCustomAccelerationAxis - last) < 0.0006f;
  })) << "the last value, to its step of 0.001";
  EXPECT_GT(host.bikeOwnedBy(1)->transform().position().z, 5.0f);

  // The host leaves: its client hears it through the relay, and once the host has been gone a
  // few seconds its allocation ends, which the host's join-code probe reports.
  host.manager->shutdown();
  ASSERT_TRUE(pumpUntil([&] { return !client.manager->isListening(); }));
  EXPECT_EQ(client.manager->disconnectReason(), "the host closed the session");
  std::string probe;
  ASSERT_TRUE(test::runUntil(
      [&] {
        probe = failureOf(host, hostServices.getJoinCode(alloc.allocationId));
        return probe != "ok";
      },
      100, [] { std::this_thread::sleep_for(std::chrono::milliseconds(100)); }));
  EXPECT_EQ(probe.rfind("RelayServiceError allocation_not_found: ", 0), 0u) << probe;
  EXPECT_EQ(probe.find("join"), std::string::npos) << probe;

  // The request log never shows the code or the key.
  for (const std::string& line : server->lines()) {
    EXPECT_EQ(line.find(code), std::string::npos) << line;
    EXPECT_EQ(line.find(base64UrlEncode(alloc.key)), std::string::npos) << line;
  }
}

TEST_F(RelaySession, ALinkTheRelayEndsEndsItsSessionAtOnceOnBothSides) {
  test::GameDevice& host = addDevice();
  test::GameDevice& first = addDevice();
  Allocation alloc = await(host, servicesOf(host).createAllocation(2));
  std::string code = await(host, servicesOf(host).getJoinCode(alloc.allocationId));
  JoinAllocation joined = await(first, servicesOf(first).joinAllocation(code));
  host.manager->setRelayData(relayDataOf(alloc));
  ASSERT_TRUE(host.manager->startHost().ok());
  first.manager->setRelayData(relayDataOf(joined));
  ASSERT_TRUE(first.manager->startClient().ok());
  ASSERT_TRUE(pumpUntil([&] { return first.manager->isConnectedClient(); }));

  // A second device comes in on the same credential: the relay keeps the newer link and ends
  // the older one. Both sides of the older session hear it from the relay well before the
  // transport's own time-out (seconds of silence) could tell them.
  test::GameDevice& second = addDevice();
  second.manager->setRelayData(relayDataOf(joined));
  ASSERT_TRUE(second.manager->startClient().ok());
  auto has = [](const test::GameDevice& d, const std::string& e) {
    return std::find(d.events.begin(), d.events.end(), e) != d.events.end();
  };
  ASSERT_TRUE(pumpUntil(
      [&] {
        return !first.manager->isListening() && has(host, "disconnected 1") &&
               second.manager->isConnectedClient();
      },
      1500));
  EXPECT_EQ(first.manager->disconnectReason(), "the connection was lost");
  EXPECT_TRUE(has(first, "disconnected 1"));
  EXPECT_TRUE(has(host, "connected 2"));
  EXPECT_EQ(second.manager->localClientId(), 2u);
}

TEST_F(RelaySession, EveryRelayCallAnswersItsErrorsInTheProtocolsShape) {
  std::string host = signIn(), other = signIn();
  Reply alloc = call("POST", "/v1/relay/allocations", host, {{"maxConnections", 1}});
  ASSERT_EQ(alloc.status, 200);
  std::string id = alloc.body["allocationId"];
  std::string joinCode =
      call("GET", "/v1/relay/allocations/" + id + "/join-code", host).body["joinCode"];
  ASSERT_EQ(call("POST", "/v1/relay/join", other, {{"joinCode", joinCode}}).status, 200);

  struct Case {
    const char* name;
    std::string method, path, token;
    json body;
    int status;
    std::string kind;
    bool hostCall;  // its message must not speak of joining
  } cases[] = {
      {"no token",
       "POST",
       "/v1/relay/allocations",
       "",
       {{"maxConnections", 2}},
       401,
       "unauthorized",
       true},
      {"no size", "POST", "/v1/relay/allocations", host, json::object(), 400, "bad_request", true},
      {"size 0",
       "POST",
       "/v1/relay/allocations",
       host,
       {{"maxConnections", 0}},
       400,
       "bad_request",
       true},
      {"size 17",
       "POST",
       "/v1/relay/allocations",
       host,
       {{"maxConnections", 17}},
       400,
       "bad_request",
       true},
      {"size as text",
       "POST",
       "/v1/relay/allocations",
       host,
       {{"maxConnections", "4"}},
       400,
       "bad_request",
       true},
      {"huge size",
       "POST",
       "/v1/relay/allocations",
       host,
       {{"maxConnections", 1e18}},
       400,
       "bad_request",
       true},
      {"another player's code", "GET", "/v1/relay/allocations/" + id + "/join-code", other,
       json::object(), 404, "allocation_not_found", true},
      {"no such allocation", "GET", "/v1/relay/allocations/0123abcd/join-code", host,
       json::object(), 404, "allocation_not_found", true},
      {"unknown code",
       "POST",
       "/v1/relay/join",
       other,
       {{"joinCode", "ABCDEFGH"}},
       404,
       "join_code_not_found",
       false},
      {"code not text",
       "POST",
       "/v1/relay/join",
       other,
       {{"joinCode", 12345678}},
       400,
       "bad_request",
       false},
  };
  for (auto& k : cases) {
    SCOPED_TRACE(k.name);
    Reply r = call(k.method, k.path, k.token, k.body);
    EXPECT_EQ(r.status, k.status) << r.body.dump();
    ASSERT_TRUE(r.body.contains("error")) << r.body.dump();
    EXPECT_EQ(r.body["error"]["kind"], k.kind);
    std::string message = r.body["error"]["message"];
    if (k.hostCall) {
      EXPECT_EQ(message.find("join"), std::string::npos) << message;
      EXPECT_EQ(message.find("lobby is full"), std::string::npos) << message;
    } else if (k.status == 404) {
      EXPECT_NE(message.find("join"), std::string::npos) << message;
    }
    EXPECT_EQ(message.find(joinCode), std::string::npos);
  }
}

}  // namespace
}  // namespace motorua::server
