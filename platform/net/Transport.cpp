/*
 * Creates the direct ENet transports and works on raw ENet datagrams. Both factories start the
 * library, resolve the address, create a host and wrap it in an EnetTransport. The datagram
 * functions read the protocol header and walk the commands behind it: one sorts sent bytes by
 * purpose, one recognises a datagram of nothing but acknowledgements, and one splices such
 * acknowledgements into another datagram for the same peer.
 */
#include "platform/net/Transport.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "platform/net/EnetTransport.h"

namespace motorua::net {

bool initEnet() {
  static std::once_flag once;
  // Keeps the outcome of the single attempt: after a failure every later call returns false
  // without trying again.
  static bool ok = false;
  // Left initialised for the life of the process; several Worlds share it.
  std::call_once(once, [] { ok = enet_initialize() == 0; });
  return ok;
}

namespace {
std::uint16_t be16(const std::uint8_t* p) {
  return std::uint16_t((p[0] << 8) | p[1]);
}
}  // namespace

// Adds each byte of `d` to exactly one counter of `t`, so the counters together grow by d.size().
// `seen` holds one last sequence number per channel, so datagrams of different connections must
// not share it.
void countDatagram(std::span<const std::uint8_t> d, ReliableSent& seen, SentTraffic& t) {
  if (d.size() < 2) {
    t.other += d.size();
    return;
  }
  std::uint16_t flags = be16(d.data());
  // The header is two bytes of peer field and flags, plus two of sent time when flagged.
  std::size_t at = (flags & ENET_PROTOCOL_HEADER_FLAG_SENT_TIME) ? 4 : 2;
  t.headers += std::min(at, d.size());
  if (flags & ENET_PROTOCOL_HEADER_FLAG_COMPRESSED) at = d.size();  // never used here
  while (at + sizeof(ENetProtocolCommandHeader) <= d.size()) {
    const std::uint8_t* c = d.data() + at;
    std::uint8_t command = c[0] & ENET_PROTOCOL_COMMAND_MASK;
    std::size_t size = enet_protocol_command_size(command);
    // A size of 0 must end the walk, since `at` would never advance. Whatever is left then counts
    // as other.
    if (size == 0 || at + size > d.size()) break;
    // Every form that carries data has its length right after a 16-bit field of its own, but
    // the reliable one, whose length follows the command header.
    std::size_t lengthAt = command == ENET_PROTOCOL_COMMAND_SEND_RELIABLE ? 4 : 6;
    switch (command) {
      case ENET_PROTOCOL_COMMAND_ACKNOWLEDGE:
        t.acks += size;
        break;
      case ENET_PROTOCOL_COMMAND_PING:
        t.pings += size;
        break;
      case ENET_PROTOCOL_COMMAND_SEND_RELIABLE:
      case ENET_PROTOCOL_COMMAND_SEND_FRAGMENT: {
        size += be16(c + lengthAt);
        std::uint8_t channel = c[1];
        std::uint16_t seq = be16(c + 2);
        bool again = false;
        if (channel < wire::kChannelCount) {
          // The signed 16-bit difference survives wrapping: after 65535, number 2 gives 3 and is
          // new, while 65535 after 2 gives -3 and is a resend. An equal number is a resend too.
          // Without `any`, the first number on a channel would be compared with one that was never
          // sent.
          again = seen.any[channel] && std::int16_t(std::uint16_t(seq - seen.last[channel])) <= 0;
          if (!again) {
            seen.any[channel] = true;
            seen.last[channel] = seq;
          }
        }
        (again ? t.resent : t.reliable) += std::min(size, d.size() - at);
        break;
      }
      case ENET_PROTOCOL_COMMAND_SEND_UNRELIABLE:
      case ENET_PROTOCOL_COMMAND_SEND_UNSEQUENCED:
      case ENET_PROTOCOL_COMMAND_SEND_UNRELIABLE_FRAGMENT:
        size += be16(c + lengthAt);
        t.unreliable += std::min(size, d.size() - at);
        break;
      default:
        t.other += size;
        break;
    }
    at += size;
  }
  if (at < d.size()) t.other += d.size() - at;
}

namespace {
constexpr std::size_t kShortHeader = kShortDatagramHeader;
// What remains without the flags identifies the connection: ENet's peer id and session bits.
constexpr std::uint16_t kPeerField = std::uint16_t(~ENET_PROTOCOL_HEADER_FLAG_MASK);
}  // namespace

// Accepts only a header without flags, since a sent time would shift the commands. Whole
// acknowledgements must follow, at least one: two of 8 bytes leave 16, which divides evenly. The
// command check is still needed, as other commands can add up to the same length.
bool onlyAcknowledgements(std::span<const std::uint8_t> d) {
  if (d.size() <= kShortHeader || (be16(d.data()) & ENET_PROTOCOL_HEADER_FLAG_MASK)) return false;
  constexpr std::size_t ack = sizeof(ENetProtocolAcknowledge);
  if ((d.size() - kShortHeader) % ack != 0) return false;
  for (std::size_t at = kShortHeader; at < d.size(); at += ack)
    if ((d[at] & ENET_PROTOCOL_COMMAND_MASK) != ENET_PROTOCOL_COMMAND_ACKNOWLEDGE) return false;
  return true;
}

// Returns the new length, or 0 with `d` untouched when the two can't be joined. `d` must have room
// for `limit` bytes, and `acks` should have passed onlyAcknowledgements, because its commands are
// copied unchecked.
std::size_t addAcknowledgements(std::span<const std::uint8_t> acks, std::uint8_t* d,
                                std::size_t length, std::size_t limit) {
  if (acks.size() <= kShortHeader || length < kShortHeader) return 0;
  std::uint16_t field = be16(d);
  // Plain commands can't go into a compressed body, and a different peer field means another
  // connection.
  if ((field & ENET_PROTOCOL_HEADER_FLAG_COMPRESSED) ||
      (field & kPeerField) != (be16(acks.data()) & kPeerField))
    return 0;
  std::size_t header = (field & ENET_PROTOCOL_HEADER_FLAG_SENT_TIME) ? 4 : kShortHeader;
  std::size_t extra = acks.size() - kShortHeader;
  if (length < header || length + extra > limit) return 0;
  // The ranges can overlap, hence memmove, and the tail must move before the copy fills the gap.
  // With a 4-byte header, length 60 and 16 bytes to add, bytes 4 to 59 move to 20 and the result
  // is 76.
  std::memmove(d + header + extra, d + header, length - header);
  std::memcpy(d + header, acks.data() + kShortHeader, extra);
  return length + extra;
}

bool resolve(const std::string& address, std::uint16_t port, ENetAddress& out) {
  out.port = port;
  if (address.empty() || address == "0.0.0.0") {
    out.host = ENET_HOST_ANY;
    return true;
  }
  // Numeric addresses are tried first, so only names reach the lookup, which can block.
  if (enet_address_set_host_ip(&out, address.c_str()) == 0) return true;
  return enet_address_set_host(&out, address.c_str()) == 0;
}

Result<std::unique_ptr<Transport>> Transport::listen(const std::string& address, std::uint16_t port,
                                                     std::size_t maxPeers) {
  if (!initEnet()) return Error{"the UDP transport could not start"};
  ENetAddress a{};
  if (!resolve(address, port, a)) return Error{"unknown address '" + address + "'"};
  ENetHost* h = enet_host_create(&a, maxPeers, wire::kChannelCount, 0, 0);
  if (!h)
    return Error{"could not listen on " + address + ":" + std::to_string(port) +
                 " (the port may be in use)"};
  // One address never holds every slot, so a flood of connects from it leaves room for others.
  h->duplicatePeers = std::max<size_t>(2, maxPeers / 2);
  return std::unique_ptr<Transport>(new EnetTransport(h, true));
}

Result<std::unique_ptr<Transport>> Transport::connect(const std::string& address,
                                                      std::uint16_t port,
                                                      std::uint32_t connectData) {
  if (!initEnet()) return Error{"the UDP transport could not start"};
  ENetAddress a{};
  // resolve() takes an empty address as "any", which suits listening but names no destination
  // here.
  if (!resolve(address, port, a) || a.host == ENET_HOST_ANY || port == 0)
    return Error{"unknown address '" + address + ":" + std::to_string(port) + "'"};
  ENetHost* h = enet_host_create(nullptr, 1, wire::kChannelCount, 0, 0);
  if (!h) return Error{"could not open a UDP socket"};
  auto t = std::make_unique<EnetTransport>(h, false);
  // ENet only queues the request here, so success doesn't mean that the server answered.
  if (!enet_host_connect(h, &a, wire::kChannelCount, connectData))
    return Error{"could not start connecting to " + address};
  return std::unique_ptr<Transport>(std::move(t));
}

}  // namespace motorua::net
