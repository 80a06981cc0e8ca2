// Reading and joining the datagrams ENet sends, as the relay's transport does before they go
// into its tunnel.

#include <gtest/gtest.h>

#include <vector>

#include "platform/net/EnetTransport.h"

namespace motorua::net {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint8_t kAck = ENET_PROTOCOL_COMMAND_ACKNOWLEDGE;
constexpr std::uint8_t kAcked = ENET_PROTOCOL_COMMAND_FLAG_ACKNOWLEDGE;
constexpr std::uint8_t kPing = ENET_PROTOCOL_COMMAND_PING | kAcked;
constexpr std::uint8_t kReliable = ENET_PROTOCOL_COMMAND_SEND_RELIABLE | kAcked;
constexpr std::uint8_t kSentTime = 0x80, kCompressed = 0x40;  // high byte of the peer field

Bytes ack(std::uint8_t seq) {
  return {kAck, 0, 0, seq, 0, seq, 0x12, 0x34};
}
/// A datagram for peer 5 with `flags` in its header's high byte, then `commands`.
Bytes datagram(std::uint8_t flags, std::initializer_list<Bytes> commands) {
  Bytes d;
  d.push_back(flags);
  d.push_back(5);
  if (flags & kSentTime) {
    d.push_back(0x0a);
    d.push_back(0x0b);
  }
  for (const Bytes& c : commands)
    for (std::uint8_t b : c) d.push_back(b);
  return d;
}
const Bytes kMessage{kReliable, 0, 0, 7, 0, 3, 'a', 'b', 'c'};

TEST(Datagram, AcknowledgementsAloneAreToldFromEverythingElse) {
  struct Case {
    Bytes d;
    bool alone;
  };
  const Case cases[] = {
      {datagram(0, {ack(1)}), true},
      {datagram(0, {ack(1), ack(2)}), true},
      {datagram(0, {}), false},
      {datagram(0, {ack(1), {kPing, 0, 0, 2}}), false},
      {datagram(kSentTime, {ack(1)}), false},  // ENet never times a datagram of acks alone
      {datagram(0, {kMessage}), false},
      {Bytes{0, 5, kAck, 0, 0, 1, 0}, false},  // cut short
  };
  for (const Case& c : cases)
    EXPECT_EQ(onlyAcknowledgements(c.d), c.alone) << ::testing::PrintToString(c.d);
}

TEST(Datagram, AcknowledgementsGoRightAfterTheHeaderOfADatagramForTheSamePeer) {
  const Bytes acks = datagram(0, {ack(1), ack(2)});
  struct Case {
    Bytes into;
    std::size_t limit;
    Bytes want;  // empty: they cannot go together
  };
  const Case cases[] = {
      {datagram(kSentTime, {kMessage}), 64, datagram(kSentTime, {ack(1), ack(2), kMessage})},
      {datagram(0, {ack(3)}), 64, datagram(0, {ack(1), ack(2), ack(3)})},
      {datagram(kSentTime, {kMessage}), 4 + 9 + 16,
       datagram(kSentTime, {ack(1), ack(2), kMessage})},
      {datagram(kSentTime, {kMessage}), 4 + 9 + 15, {}},  // one byte over the limit
      {datagram(kCompressed, {kMessage}), 64, {}},
      {Bytes{kSentTime, 6, 0x0a, 0x0b, 1, 2}, 64, {}},  // another peer
  };
  for (const Case& c : cases) {
    Bytes buffer = c.into;
    buffer.resize(128);
    std::size_t n = addAcknowledgements(acks, buffer.data(), c.into.size(), c.limit);
    buffer.resize(n);
    EXPECT_EQ(buffer, c.want) << ::testing::PrintToString(c.into);
  }
}

TEST(Datagram, EachCommandIsCountedByWhatItCarriesAndAReliableOneSentAgainAsAResend) {
  ReliableSent seen;
  SentTraffic t;
  const Bytes first = datagram(kSentTime, {ack(1), kMessage});
  const Bytes unreliable{ENET_PROTOCOL_COMMAND_SEND_UNRELIABLE, 1, 0, 0, 0, 9, 0, 2, 'x', 'y'};
  const Bytes second = datagram(0, {unreliable, {kPing, 0xff, 0, 4}});
  countDatagram(first, seen, t);
  countDatagram(second, seen, t);
  countDatagram(first, seen, t);  // the message again: ENet had no answer in time
  EXPECT_EQ(t.headers, 4u + 2u + 4u);
  EXPECT_EQ(t.acks, 16u);
  EXPECT_EQ(t.reliable, kMessage.size());
  EXPECT_EQ(t.resent, kMessage.size());
  EXPECT_EQ(t.unreliable, unreliable.size());
  EXPECT_EQ(t.pings, 4u);
  EXPECT_EQ(t.other, 0u);
  EXPECT_EQ(t.headers + t.acks + t.reliable + t.resent + t.unreliable + t.pings,
            2 * first.size() + second.size());
}

}  // namespace
}  // namespace motorua::net
