// What a hostile or vanishing peer can hold of a host: slots taken by connects never answered,
// a phone that loses its signal, a peer that floods, a server that spawns without end. These
// run on the wall clock, as the limits they check do.

#include <enet/enet.h>

#include <chrono>
#include <thread>

#include "platform/net/NetworkSystem.h"
#include "platform/net/tests/NetProbes.h"

namespace motorua::test {
namespace {

using Clock = std::chrono::steady_clock;

class Hostile : public NetSession {
 protected:
  /// Pumps every device, a few milliseconds apart, until `done` or `limit` seconds of wall-clock
  /// time; the seconds it took, or a negative number on timeout.
  double pumpFor(double limit, const std::function<bool()>& done) {
    auto start = Clock::now();
    for (;;) {
      pump();
      double t = std::chrono::duration<double>(Clock::now() - start).count();
      if (done()) return t;
      if (t > limit) return -1;
      std::this_thread::sleep_for(std::chrono::milliseconds(4));
    }
  }
};

TEST_F(Hostile, ConnectsThatAreNeverAnsweredDoNotLockRealJoinsOut) {
  NetDevice& h = startHost(/*maxConnections=*/8);
  // 200 connects from one socket that never answers the host's reply.
  ENetHost* flood = enet_host_create(nullptr, 200, wire::kChannelCount, 0, 0);
  ASSERT_NE(flood, nullptr);
  ENetAddress at{};
  enet_address_set_host_ip(&at, "127.0.0.1");
  at.port = std::uint16_t(port);
  for (int i = 0; i < 200; ++i)
    enet_host_connect(flood, &at, wire::kChannelCount, wire::kWireVersion);
  enet_host_flush(flood);
  pump(5);  // the host takes what it can of them

  double worst = 0;
  for (int i = 0; i < 4; ++i) {
    NetDevice& c = addClient(/*waitConnected=*/false);
    double took = pumpFor(10, [&] { return c.manager->isConnectedClient(); });
    ASSERT_GE(took, 0) << "real join " << i << " never got in";
    worst = std::max(worst, took);
  }
  EXPECT_EQ(h.manager->connectedClientCount(), 5u);
  RecordProperty("slowest_join_ms", int(worst * 1000));
  EXPECT_LT(worst, 4.0) << "the flood's slots are given back within seconds";
  enet_host_destroy(flood);
}

// Connections that finish the transport's handshake and never say hello, from one address,
// reconnecting the moment they are let go: the hello time limit frees their slots and the cap
// per address leaves the others free, so real players from elsewhere still get in at once.
TEST_F(Hostile, SilentConnectionsThatReconnectAtOnceDoNotKeepRealJoinsOut) {
  NetDevice& h = startHost(/*maxConnections=*/8);
  ENetAddress from{};
  enet_address_set_host_ip(&from, "127.0.0.2");  // another address on the loopback
  ENetHost* silent = enet_host_create(&from, 32, wire::kChannelCount, 0, 0);
  ASSERT_NE(silent, nullptr);
  ENetAddress at{};
  enet_address_set_host_ip(&at, "127.0.0.1");
  at.port = std::uint16_t(port);
  for (int i = 0; i < 20; ++i)
    enet_host_connect(silent, &at, wire::kChannelCount, wire::kWireVersion);
  int reconnects = 0;
  auto serveSilent = [&] {
    ENetEvent ev;
    while (enet_host_service(silent, &ev, 0) > 0)
      if (ev.type == ENET_EVENT_TYPE_DISCONNECT) {
        enet_host_connect(silent, &at, wire::kChannelCount, wire::kWireVersion);
        ++reconnects;
      }
  };
  afterEachFrame = [&] {
    if (raw) raw->poll();
    serveSilent();
  };
  pumpFor(4, [] { return false; });  // past the hello time limit: the first ones reconnect

  double worst = 0;
  for (int i = 0; i < 4; ++i) {
    NetDevice& c = addClient(/*waitConnected=*/false);
    double took = pumpFor(10, [&] { return c.manager->isConnectedClient(); });
    ASSERT_GE(took, 0) << "real join " << i << " never got in";
    worst = std::max(worst, took);
  }
  EXPECT_GT(reconnects, 0) << "the silent ones were let go and came back";
  EXPECT_EQ(h.manager->connectedClientCount(), 5u);
  RecordProperty("slowest_join_ms", int(worst * 1000));
  EXPECT_LT(worst, 2.0);
  afterEachFrame = [this] {
    if (raw) raw->poll();
  };
  enet_host_destroy(silent);
}

TEST_F(Hostile, AVanishedClientsSlotIsFreeWithinSeconds) {
  NetDevice& h = startHost(/*maxConnections=*/1);
  raw = std::make_unique<RawClient>(port);
  ASSERT_TRUE(pumpUntil([&] { return raw->welcomed; }));
  ASSERT_TRUE(pumpUntil([&] { return h.manager->connectedClientCount() == 2; }));
  raw.reset();  // gone without a word, like a phone losing its signal
  double freed = pumpFor(20, [&] { return h.manager->connectedClientCount() == 1; });
  ASSERT_GE(freed, 0) << "the slot was never freed";
  RecordProperty("slot_freed_ms", int(freed * 1000));
  EXPECT_LT(freed, 5.0);
  NetDevice& c = addClient(/*waitConnected=*/false);
  EXPECT_GE(pumpFor(5, [&] { return c.manager->isConnectedClient(); }), 0)
      << "the freed slot takes a new player";
}

// The keep-alive counts a peer's silence, not the host's own: a host that stops for longer
// than it (a scene loading, a phone putting the game in the background) finds its clients'
// answers waiting and keeps them, and its clients keep it.
TEST_F(Hostile, AHostThatStopsLongerThanTheKeepAliveKeepsItsClients) {
  NetDevice& h = startSession(2);
  // 3.5 s: past the keep-alive's 3 s, and short of the 5 s after which a client gives up on a
  // silent host.
  auto until = Clock::now() + std::chrono::milliseconds(3500);
  while (Clock::now() < until) {  // the clients go on as usual
    client(1).world->frame();
    client(2).world->frame();
    std::this_thread::sleep_for(std::chrono::milliseconds(4));
  }
  pumpFor(1, [] { return false; });
  EXPECT_EQ(h.manager->connectedClientCount(), 3u) << "the host and both clients";
  EXPECT_TRUE(client(1).manager->isConnectedClient());
  EXPECT_TRUE(client(2).manager->isConnectedClient());
}

TEST_F(Hostile, APeerThatFloodsIsLetGoAndTheOthersAreStillHeard) {
  NetDevice& h = startSession(1);
  raw = std::make_unique<RawClient>(port);
  ASSERT_TRUE(pumpUntil([&] { return raw->welcomed; }));
  auto made = h.manager->spawnTemplate(TemplateRef{"bike"}, 1, {}, Quat::identity());
  ASSERT_TRUE(made.ok()) << made.error();
  std::uint32_t bike = made.value()->getComponent<NetworkObject>()->networkId();
  ASSERT_TRUE(pumpUntil([&] { return client(1).byId(bike) != nullptr; }));
  // Thousands of poses in one burst, then the real owner's change.
  wire::Writer w;
  wire::TransformSample s{bike, {50, 0, 0}, Quat::identity()};
  wire::encodeTransforms(w, std::span(&s, 1));
  for (int i = 0; i < 3000; ++i)
    raw->transport->send(0, std::uint8_t(wire::Channel::Unreliable), w.bytes(), false);
  raw->transport->flush();
  ASSERT_TRUE(client(1).probeOf(client(1).byId(bike))->speed.trySet(2.5f).ok());
  Probe& onHost = *h.probeOf(h.byId(bike));
  ASSERT_TRUE(pumpUntil([&] { return onHost.speed.value() == 2.5f; }, 200));
  ASSERT_TRUE(pumpUntil([&] { return !raw->connected; }, 200));
  EXPECT_TRUE(h.world->log().contains("messages in one frame", LogLevel::Warning));
  EXPECT_EQ(h.manager->connectedClientCount(), 2u) << "the host and the real client";
}

TEST_F(Hostile, AClientTakesOnlySoManyObjectsFromAServer) {
  dir.write("templates/token.json",
            R"({"name": "Token", "components": [{"type": "NetworkObject"}]})");
  NetDevice& h = startSession(1);
  const std::size_t cap = NetworkSystem::kMaxRemoteObjects;
  for (std::size_t i = 0; i < cap + 50; ++i)
    ASSERT_TRUE(h.manager->spawnTemplate(TemplateRef{"token"}, 0, {}, Quat::identity()).ok());
  settle();
  auto count = [](NetDevice& d) { return d.world->findObjectsOfType<NetworkObject>(true).size(); };
  ASSERT_GE(count(h), cap + 50);
  EXPECT_LE(count(client(1)), cap + 3) << "the cap and the scene's own objects";
  EXPECT_GE(count(client(1)), cap - 3);
  EXPECT_TRUE(client(1).world->log().contains("spawn refused", LogLevel::Warning));
}

}  // namespace
}  // namespace motorua::test
