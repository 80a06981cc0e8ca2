// The relay tunnel: pre-shared-key handshakes, the stateless cookie exchange and records that
// fail their check.

#include <gtest/gtest.h>

#include <array>
#include <optional>

#include "platform/net/Dtls.h"

namespace motorua::net {
namespace {

using Bytes = std::vector<std::uint8_t>;

const Bytes kKey(kDtlsKeySize, 7);
const Bytes kSecret(32, 9);
const std::string kIdentity = "alloc.1";

Bytes bytes(std::string_view s) {
  return Bytes(s.begin(), s.end());
}

// Takes datagrams until the link has none waiting, keeping each one separate so that a test can
// alter, hold back or repeat it.
std::vector<Bytes> drain(DtlsLink& l) {
  std::vector<Bytes> out;
  std::array<std::uint8_t, kDtlsMaxDatagram> buf;
  while (std::size_t n = l.takeDatagram(buf)) out.emplace_back(buf.begin(), buf.begin() + n);
  return out;
}

std::vector<Bytes> messages(DtlsLink& l) {
  std::vector<Bytes> out;
  std::array<std::uint8_t, kDtlsMaxDatagram> buf;
  while (std::size_t n = l.read(buf)) out.emplace_back(buf.begin(), buf.begin() + n);
  return out;
}

// One server and the clients talking to it, each from its own source address.
struct Tunnel {
  // Returning false means the identity has no key; the unknown identity case below relies on it.
  DtlsServer server{kSecret, [](std::string_view id, Bytes& key) {
                      if (id != kIdentity) return false;
                      key = kKey;
                      return true;
                    }};
  // Null until the server accepts a hello. From then on pump hands every client datagram to this
  // link and no longer to the server.
  std::unique_ptr<DtlsLink> accepted;
  double now = 100;

  // Moves datagrams both ways until both sides are quiet.
  void pump(DtlsLink& client, const Bytes& source = bytes("10.0.0.1:5")) {
    // The first round brings the hello and its challenge, the next the hello with the cookie,
    // which yields the link. The cap of 20 ends the loop even if the two sides never fall quiet.
    for (int round = 0; round < 20; ++round) {
      bool moved = false;
      for (auto& d : drain(client)) {
        moved = true;
        if (accepted) {
          accepted->receive(d);
          continue;
        }
        std::array<std::uint8_t, kDtlsMaxDatagram> reply;
        auto a = server.accept(source, d, now, reply);
        if (a.replySize) client.receive(std::span(reply.data(), a.replySize));
        if (a.link) accepted = std::move(a.link);
      }
      // Not an else: a link accepted just above can answer within the same round.
      if (accepted)
        for (auto& d : drain(*accepted)) {
          moved = true;
          client.receive(d);
        }
      if (!moved) return;
    }
  }
};

TEST(Dtls, TheRightKeyCarriesMessagesBothWays) {
  Tunnel t;
  auto c = DtlsLink::client(kIdentity, kKey);
  ASSERT_NE(c, nullptr);
  t.pump(*c);
  ASSERT_TRUE(c->connected());
  ASSERT_NE(t.accepted, nullptr);
  ASSERT_TRUE(t.accepted->connected());
  EXPECT_EQ(t.accepted->identity(), kIdentity);

  // Two messages are sent before any pumping, to show that they arrive in order and aren't joined
  // into one.
  ASSERT_TRUE(c->send(bytes("up one")));
  ASSERT_TRUE(c->send(bytes("up two")));
  ASSERT_TRUE(t.accepted->send(bytes("down")));
  t.pump(*c);
  EXPECT_EQ(messages(*t.accepted), (std::vector<Bytes>{bytes("up one"), bytes("up two")}));
  EXPECT_EQ(messages(*c), (std::vector<Bytes>{bytes("down")}));

  c->close();
  // The close reaches the other side as a datagram, so it must be pumped across before the
  // server's link can show it.
  t.pump(*c);
  EXPECT_TRUE(t.accepted->failed());
}

TEST(Dtls, AWrongKeyOrIdentityNeverConnectsAndCarriesNothing) {
  Bytes wrong = kKey;
  // One flipped bit keeps the length right, so this case tests the key's value and "short key"
  // tests its length.
  wrong[5] ^= 1;
  struct Case {
    const char* name;
    std::string identity;
    Bytes key;
  } cases[] = {{"wrong key", kIdentity, wrong},
               {"unknown identity", "alloc.2", kKey},
               {"short key", kIdentity, Bytes(16, 7)}};
  for (auto& k : cases) {
    SCOPED_TRACE(k.name);
    Tunnel t;
    auto c = DtlsLink::client(k.identity, k.key);
    // Even a bad key yields a link object; the refusal shows only in the handshake that follows.
    ASSERT_NE(c, nullptr);
    t.pump(*c);
    EXPECT_FALSE(c->connected());
    EXPECT_FALSE(c->send(bytes("let me in")));
    // A record under the wrong key fails its check and is dropped, so the server side never
    // finishes; the relay ends such handshakes by their age.
    if (t.accepted) {
      EXPECT_FALSE(t.accepted->connected());
      EXPECT_FALSE(t.accepted->send(bytes("welcome")));
      EXPECT_TRUE(messages(*t.accepted).empty());
    }
  }
}

TEST(Dtls, TheCookieBindsTheSourceAndAges) {
  // The first hello only earns a challenge.
  DtlsServer server{kSecret, [](std::string_view, Bytes& key) {
                      key = kKey;
                      return true;
                    }};
  auto c = DtlsLink::client(kIdentity, kKey);
  // A new client link has its hello ready at once, without being pumped.
  auto hello = drain(*c);
  ASSERT_EQ(hello.size(), 1u);
  std::array<std::uint8_t, kDtlsMaxDatagram> reply;
  const Bytes a = bytes("a"), b = bytes("b");
  auto first = server.accept(a, hello[0], 100, reply);
  EXPECT_GT(first.replySize, 0u);
  // No link yet: the server answers the first hello without setting up a connection for it.
  EXPECT_EQ(first.link, nullptr);
  ASSERT_TRUE(c->receive(std::span(reply.data(), first.replySize)));
  auto second = drain(*c);  // the hello again, now with the cookie
  ASSERT_EQ(second.size(), 1u);

  struct Case {
    const char* name;
    const Bytes& source;
    double now;
    bool accepted;
  } cases[] = {{"another source", b, 100, false},
               {"two generations later", a, 161, false},
               {"the next generation", a, 125, true},
               {"same source, same time", a, 100, true}};
  for (auto& k : cases) {
    SCOPED_TRACE(k.name);
    // The same hello is offered in every case, so only source and time decide. At 125 the cookie
    // made at 100 still holds, at 161 it doesn't. Each link made here is dropped at the end of its
    // pass.
    auto r = server.accept(k.source, second[0], k.now, reply);
    EXPECT_EQ(r.link != nullptr, k.accepted);
  }

  // Noise from a new source gets neither a reply nor a link.
  for (const Bytes& noise : {bytes(""), bytes("hello?"), Bytes(13, 22), Bytes(300, 0xff)}) {
    auto r = server.accept(a, noise, 100, reply);
    EXPECT_EQ(r.replySize, 0u);
    EXPECT_EQ(r.link, nullptr);
  }
}

TEST(Dtls, ATamperedRecordIsDroppedAndTheLinkStaysUp) {
  Tunnel t;
  auto c = DtlsLink::client(kIdentity, kKey);
  t.pump(*c);
  ASSERT_TRUE(c->connected());
  ASSERT_TRUE(c->send(bytes("genuine")));
  // Drained by hand instead of pumped, so the record can be altered before the server side sees
  // it.
  auto d = drain(*c);
  ASSERT_EQ(d.size(), 1u);
  Bytes forged = d[0];
  // Changing the last byte leaves the record's header and length intact, so it is the integrity
  // check that must catch it.
  forged.back() ^= 0x40;
  t.accepted->receive(forged);
  EXPECT_TRUE(messages(*t.accepted).empty());
  // The genuine record has the same sequence number as the forged one. It must still be accepted,
  // which shows that a record failing its check isn't marked as already seen.
  t.accepted->receive(d[0]);
  EXPECT_EQ(messages(*t.accepted), std::vector<Bytes>{bytes("genuine")});
  // A replayed record is dropped too.
  t.accepted->receive(d[0]);
  EXPECT_TRUE(messages(*t.accepted).empty());
  // Neither the forged record nor the repeated one may end the connection; both are ignored.
  EXPECT_TRUE(t.accepted->connected());
}

}  // namespace
}  // namespace motorua::net
