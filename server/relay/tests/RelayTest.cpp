// The relay core driven in memory on a virtual clock: allocations and join codes, forwarding
// inside one allocation only, the client limit, idle links and ended allocations.

#include "server/relay/Relay.h"

#include <gtest/gtest.h>

#include <array>
#include <deque>
#include <map>

#include "platform/net/Dtls.h"

namespace motorua::relay {
namespace {

namespace proto = net::relay;
using Bytes = std::vector<std::uint8_t>;

Address addressOf(int n) {
  Address a;
  a.bytes[0] = 2;
  a.bytes[1] = std::uint8_t(n >> 8);
  a.bytes[2] = std::uint8_t(n);
  a.size = 7;
  return a;
}

struct Message {
  proto::Kind kind;
  std::uint16_t peer;
  std::string payload;
  bool operator==(const Message&) const = default;
};

// One device's link to the relay.
struct Peer {
  Address address;
  std::unique_ptr<net::DtlsLink> link;
  std::vector<Message> inbox;

  void send(std::uint16_t to, std::string_view payload, proto::Kind kind = proto::Kind::Data) {
    Bytes m(proto::kHeaderSize + payload.size());
    proto::writeHeader(m.data(), kind, to);
    std::copy(payload.begin(), payload.end(), m.begin() + proto::kHeaderSize);
    ASSERT_TRUE(link->send(m));
  }
  std::vector<Message> take() { return std::exchange(inbox, {}); }
};

struct RelayFixture : ::testing::Test {
  MemoryRelayStore store;
  double now = 1000;
  std::deque<std::pair<Address, Bytes>> wire;  // from the relay
  Relay relay{Bytes(32, 3), store,
              [this](const Address& to, std::span<const std::uint8_t> d) {
                wire.emplace_back(to, Bytes(d.begin(), d.end()));
              },
              [this] { return now; }};
  std::vector<std::unique_ptr<Peer>> peers;
  int nextAddress = 1;

  Peer& connect(const RelayGrant& g, Bytes key = {}) {
    auto p = std::make_unique<Peer>();
    p->address = addressOf(nextAddress++);
    p->link = net::DtlsLink::client(g.identity, key.empty() ? g.key : key);
    peers.push_back(std::move(p));
    pump();
    return *peers.back();
  }

  // Moves datagrams both ways until nothing moves.
  void pump() {
    std::array<std::uint8_t, net::kDtlsMaxDatagram> buf;
    for (int round = 0; round < 50; ++round) {
      bool moved = false;
      for (auto& p : peers)
        while (std::size_t n = p->link->takeDatagram(buf)) {
          moved = true;
          relay.receive(p->address, std::span(buf.data(), n));
        }
      while (!wire.empty()) {
        moved = true;
        auto [to, d] = std::move(wire.front());
        wire.pop_front();
        for (auto& p : peers)
          if (p->address == to) {
            p->link->receive(d);
            while (std::size_t n = p->link->read(buf))
              p->inbox.push_back({proto::Kind(buf[0]), proto::peerOf(buf.data()),
                                  std::string(buf.begin() + proto::kHeaderSize, buf.begin() + n)});
          }
      }
      if (!moved) return;
    }
  }

  // Advances the clock by `seconds` in ticks of `step`, pinging from `keepAlive` each tick.
  void wait(double seconds, std::vector<Peer*> keepAlive = {}, double step = 0.5) {
    for (double t = 0; t < seconds; t += step) {
      now += step;
      for (Peer* p : keepAlive) p->send(0, "", proto::Kind::Ping);
      pump();
      relay.tick();
      pump();
    }
  }

  RelayGrant allocate(const std::string& owner, int n) {
    auto g = relay.allocate(owner, n);
    EXPECT_TRUE(g.ok()) << g.error();
    return g.ok() ? *g.value : RelayGrant{};
  }
  RelayGrant join(const std::string& player, const std::string& code) {
    auto g = relay.join(player, code);
    EXPECT_TRUE(g.ok()) << g.error();
    return g.ok() ? *g.value : RelayGrant{};
  }
  std::string codeOf(const RelayGrant& host, const std::string& owner = "host") {
    auto c = relay.joinCode(owner, host.allocationId);
    EXPECT_TRUE(c.ok()) << c.error();
    return c.ok() ? *c.value : "";
  }
};

TEST_F(RelayFixture, TheHostAndItsClientsReachEachOtherByPeerNumber) {
  RelayGrant hg = allocate("host", 4);
  Peer& host = connect(hg);
  std::string code = codeOf(hg);
  RelayGrant g1 = join("ana", code), g2 = join("bia", code);
  EXPECT_EQ(g1.allocationId, hg.allocationId);
  EXPECT_EQ(g1.hostIdentity, hg.identity);
  EXPECT_NE(g1.identity, g2.identity);
  Peer& ana = connect(g1);
  Peer& bia = connect(g2);
  ASSERT_TRUE(host.link->connected() && ana.link->connected() && bia.link->connected());

  ana.send(proto::kHostPeer, "from ana");
  bia.send(proto::kHostPeer, "from bia");
  pump();
  auto got = host.take();
  ASSERT_EQ(got.size(), 2u);
  std::uint16_t anaPeer = got[0].peer, biaPeer = got[1].peer;
  EXPECT_EQ(got[0].payload, "from ana");
  EXPECT_EQ(got[1].payload, "from bia");
  EXPECT_NE(anaPeer, biaPeer);

  host.send(biaPeer, "to bia");
  pump();
  EXPECT_TRUE(ana.take().empty());
  EXPECT_EQ(bia.take(), (std::vector<Message>{{proto::Kind::Data, proto::kHostPeer, "to bia"}}));

  // Clients reach their host only: one client naming another goes nowhere.
  ana.send(biaPeer, "psst");
  pump();
  EXPECT_TRUE(bia.take().empty());
  EXPECT_TRUE(host.take().empty());
}

TEST_F(RelayFixture, APeerNeverReachesAnotherAllocation) {
  RelayGrant ha = allocate("host a", 2), hb = allocate("host b", 2);
  Peer& hostA = connect(ha);
  Peer& hostB = connect(hb);
  RelayGrant ca = join("ana", codeOf(ha, "host a")), cb = join("bia", codeOf(hb, "host b"));
  Peer& ana = connect(ca);
  Peer& bia = connect(cb);

  ana.send(proto::kHostPeer, "a1");
  bia.send(proto::kHostPeer, "b1");
  pump();
  auto atA = hostA.take(), atB = hostB.take();
  ASSERT_EQ(atA.size(), 1u);
  ASSERT_EQ(atB.size(), 1u);
  EXPECT_EQ(atA[0].payload, "a1");
  EXPECT_EQ(atB[0].payload, "b1");

  // Host A names every peer number B uses: only its own client can answer to one.
  for (std::uint16_t n = 0; n < 8; ++n) hostA.send(n, "from a");
  pump();
  EXPECT_TRUE(bia.take().empty());
  EXPECT_TRUE(hostB.take().empty());
  EXPECT_EQ(ana.take().size(), 1u);

  // B's client key does not open a link under A's identity.
  RelayGrant forged = ca;
  forged.key = cb.key;
  Peer& intruder = connect(forged);
  EXPECT_FALSE(intruder.link->connected());
  RelayGrant asHost = ha;
  asHost.key = cb.key;
  Peer& impostor = connect(asHost);
  EXPECT_FALSE(impostor.link->connected());
  EXPECT_TRUE(hostA.link->connected());
}

TEST_F(RelayFixture, AWrongKeyGetsNothingThrough) {
  RelayGrant hg = allocate("host", 2);
  Peer& host = connect(hg);
  RelayGrant g = join("ana", codeOf(hg));
  Bytes wrong = g.key;
  wrong[0] ^= 0x80;
  Peer& bad = connect(g, wrong);
  EXPECT_FALSE(bad.link->connected());
  // Plain messages from that address, and from a fresh one, go nowhere either.
  for (const Address& from : {bad.address, addressOf(999)}) {
    Bytes m(proto::kHeaderSize + 5);
    proto::writeHeader(m.data(), proto::Kind::Data, proto::kHostPeer);
    relay.receive(from, m);
  }
  wait(6);  // past the handshake limit
  EXPECT_TRUE(host.take().empty());
  EXPECT_EQ(relay.counters().forwarded, 0u);
  EXPECT_EQ(relay.counters().links, 1u);  // the host's only
}

TEST_F(RelayFixture, AtMostNClientsAreBound) {
  RelayGrant hg = allocate("host", 2);
  Peer& host = connect(hg);
  std::string code = codeOf(hg);
  // Three credentials taken before anyone binds; the third link is refused.
  RelayGrant g[3] = {join("p1", code), join("p2", code), join("p3", code)};
  Peer* p[3];
  for (int i = 0; i < 3; ++i) p[i] = &connect(g[i]);
  EXPECT_TRUE(p[2]->link->failed());  // told at once that its link ended
  for (int i = 0; i < 2; ++i) p[i]->send(proto::kHostPeer, "hi " + std::to_string(i));
  pump();
  auto got = host.take();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].payload, "hi 0");
  EXPECT_EQ(got[1].payload, "hi 1");
  // With both places bound, a further join is refused outright.
  auto full = relay.join("p4", code);
  ASSERT_FALSE(full.ok());
  EXPECT_NE(full.error().find("join"), std::string::npos);
  // A place freed by a leaving client can be taken again.
  p[0]->link->close();
  pump();
  EXPECT_EQ(host.take(), (std::vector<Message>{{proto::Kind::PeerLeft, got[0].peer, ""}}));
  Peer& again = connect(join("p4", code));
  again.send(proto::kHostPeer, "in");
  pump();
  ASSERT_EQ(host.take().size(), 1u);
}

TEST_F(RelayFixture, QuietLinksAreDroppedAfterTenSeconds) {
  RelayGrant hg = allocate("host", 3);
  Peer& host = connect(hg);
  std::string code = codeOf(hg);
  Peer& talker = connect(join("talker", code));
  Peer& quiet = connect(join("quiet", code));
  quiet.send(proto::kHostPeer, "here");
  pump();
  std::uint16_t quietPeer = host.take().at(0).peer;

  wait(9, {&host, &talker});
  EXPECT_TRUE(host.take().empty());  // nine seconds of silence are allowed
  wait(2, {&host, &talker});
  EXPECT_EQ(host.take(), (std::vector<Message>{{proto::Kind::PeerLeft, quietPeer, ""}}));
  EXPECT_TRUE(quiet.link->failed());  // told the link ended
  quiet.inbox.clear();

  // The one who kept talking is still through after twenty seconds.
  wait(10, {&host, &talker});
  talker.send(proto::kHostPeer, "still here");
  pump();
  auto got = host.take();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].payload, "still here");
}

TEST_F(RelayFixture, AJoinCodeLivesAsLongAsItsAllocation) {
  // Ends: the host never bound within a minute; the host's link went quiet and stayed gone.
  struct Case {
    const char* name;
    bool bindHost;
    double aliveFor;  // s the allocation is still there
    double endedBy;   // s at which it is gone
  } cases[] = {{"never bound", false, 59, 61}, {"host gone", true, 13, 16}};
  for (auto& k : cases) {
    SCOPED_TRACE(k.name);
    RelayGrant hg = allocate("host", 2);
    if (k.bindHost) connect(hg);
    std::string code = codeOf(hg);
    EXPECT_EQ(code.size(), 8u);
    wait(k.aliveFor);
    EXPECT_EQ(codeOf(hg), code);  // the same code every time while it lives
    EXPECT_TRUE(relay.join("late", code).ok());
    wait(k.endedBy - k.aliveFor);
    auto gone = relay.joinCode("host", hg.allocationId);
    ASSERT_FALSE(gone.ok());
    auto late = relay.join("later", code);
    ASSERT_FALSE(late.ok());
    EXPECT_NE(late.error().find("join"), std::string::npos) << late.error();
    EXPECT_EQ(store.find(hg.allocationId), std::nullopt);
  }
  // A host that keeps its link alive keeps its allocation past both limits, and one whose link
  // broke keeps it by coming back within the few seconds.
  RelayGrant hg = allocate("host", 2);
  Peer& host = connect(hg);
  wait(70, {&host});
  EXPECT_TRUE(relay.joinCode("host", hg.allocationId).ok());
  host.link->close();
  pump();
  wait(2);
  Peer& back = connect(hg);
  ASSERT_TRUE(back.link->connected());
  wait(10, {&back});
  EXPECT_TRUE(relay.joinCode("host", hg.allocationId).ok());
}

TEST_F(RelayFixture, HostCallsNeverSpeakOfJoiningAndNoMessageCarriesASecret) {
  RelayGrant hg = allocate("host", 2);
  std::string code = codeOf(hg);
  std::vector<std::string> hostErrors;
  for (int n : {0, -1, 17, 1000}) hostErrors.push_back(relay.allocate("host", n).error());
  hostErrors.push_back(relay.joinCode("host", "no such allocation").error());
  hostErrors.push_back(relay.joinCode("someone else", hg.allocationId).error());
  for (int i = 0; i < 8; ++i) (void)relay.allocate("busy", 1);
  hostErrors.push_back(relay.allocate("busy", 1).error());
  std::vector<std::string> joinErrors = {
      relay.join("ana", "").error(), relay.join("ana", "ZZZZZZZZ").error(),
      relay.join("ana", code + "X").error(), relay.join("ana", "' OR 1=1 --").error()};
  for (auto& m : hostErrors) {
    SCOPED_TRACE(m);
    EXPECT_FALSE(m.empty());
    EXPECT_EQ(m.find("join"), std::string::npos);
    EXPECT_EQ(m.find("lobby is full"), std::string::npos);
  }
  for (auto& m : joinErrors) {
    SCOPED_TRACE(m);
    EXPECT_NE(m.find("join"), std::string::npos);
  }
  for (auto& m : hostErrors) joinErrors.push_back(m);
  for (auto& m : joinErrors) {
    EXPECT_EQ(m.find(code), std::string::npos);
    EXPECT_EQ(m.find(std::string(hg.key.begin(), hg.key.end())), std::string::npos);
    EXPECT_EQ(m.find(hg.allocationId), std::string::npos);
  }
  // Codes read back in any case.
  std::string lower;
  for (char c : code) lower.push_back(char(std::tolower(static_cast<unsigned char>(c))));
  EXPECT_TRUE(relay.join("ana", lower).ok());
}

TEST_F(RelayFixture, ANewLinkUnderTheSameCredentialReplacesTheOld) {
  RelayGrant hg = allocate("host", 2);
  Peer& host = connect(hg);
  RelayGrant g = join("ana", codeOf(hg));
  Peer& first = connect(g);
  Peer& second = connect(g);  // the same device from a new address
  ASSERT_TRUE(second.link->connected());
  EXPECT_TRUE(first.link->failed());
  second.send(proto::kHostPeer, "new");
  pump();
  auto got = host.take();
  ASSERT_FALSE(got.empty());
  EXPECT_EQ(got.back().payload, "new");
  // Joining again hands the same place back rather than taking a second one.
  EXPECT_EQ(join("ana", codeOf(hg)).identity, g.identity);
}

TEST_F(RelayFixture, ASpoofedHelloCostsOneReplyAndNoState) {
  RelayGrant hg = allocate("host", 2);
  for (int i = 0; i < 100; ++i) {
    auto c = net::DtlsLink::client(hg.identity, hg.key);
    std::array<std::uint8_t, net::kDtlsMaxDatagram> buf;
    std::size_t n = c->takeDatagram(buf);
    relay.receive(addressOf(5000 + i), std::span(buf.data(), n));
  }
  EXPECT_EQ(wire.size(), 100u);  // one cookie challenge each, to addresses that never answer
  EXPECT_EQ(relay.counters().links, 0u);
}

}  // namespace
}  // namespace motorua::relay
