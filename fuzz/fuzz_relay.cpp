// Feeds arbitrary traffic to the relay: messages a bound host and client send inside their
// tunnels (any kind, peer and length), and raw datagrams from strangers. Nothing may crash;
// a stranger's datagram may earn at most a cookie challenge and never a forwarded message, and
// nothing reaches a peer outside the one allocation.

#include <array>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <memory>
#include <vector>

#include "platform/net/Dtls.h"
#include "platform/net/RelayProtocol.h"
#include "server/relay/Relay.h"

using namespace motorua;

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

relay::Address addressOf(int n) {
  relay::Address a;
  a.bytes[0] = 2;
  a.bytes[1] = std::uint8_t(n >> 8);
  a.bytes[2] = std::uint8_t(n);
  a.size = 7;
  return a;
}

struct Net {
  relay::MemoryRelayStore store;
  std::deque<std::pair<relay::Address, std::vector<std::uint8_t>>> wire;
  relay::Relay relay{std::vector<std::uint8_t>(32, 1), store,
                     [this](const relay::Address& to, std::span<const std::uint8_t> d) {
                       wire.emplace_back(to, std::vector<std::uint8_t>(d.begin(), d.end()));
                     },
                     [] { return 1000.0; }};
  struct Peer {
    relay::Address address;
    std::unique_ptr<net::DtlsLink> link;
  };
  std::vector<Peer> peers;  // host, client, and the other allocation's host
  std::uint64_t strangers = 0;

  Net() {
    auto host = relay.allocate("host", 2);
    auto other = relay.allocate("other", 2);
    auto code = relay.joinCode("host", host.value->allocationId);
    auto client = relay.join("client", *code.value);
    for (const relay::RelayGrant* g : {&*host.value, &*client.value, &*other.value})
      peers.push_back(
          {addressOf(int(peers.size()) + 1), net::DtlsLink::client(g->identity, g->key)});
    pump();
    for (auto& p : peers) check(p.link->connected());
  }

  // Moves datagrams until quiet; returns how many reached the other allocation's host.
  void pump() {
    std::array<std::uint8_t, net::kDtlsMaxDatagram> buf;
    for (int round = 0; round < 20; ++round) {
      bool moved = false;
      for (auto& p : peers)
        while (std::size_t n = p.link->takeDatagram(buf)) {
          moved = true;
          relay.receive(p.address, std::span(buf.data(), n));
        }
      while (!wire.empty()) {
        moved = true;
        auto [to, d] = std::move(wire.front());
        wire.pop_front();
        bool known = false;
        for (auto& p : peers)
          if (p.address == to) {
            known = true;
            p.link->receive(d);
            while (std::size_t n = p.link->read(buf))
              // The other allocation's host hears nobody: its allocation has no clients.
              check(&p != &peers[2] || proto(buf) != net::relay::Kind::Data);
          }
        if (!known) ++strangers;  // cookie challenges only
      }
      if (!moved) return;
    }
  }
  static net::relay::Kind proto(const std::array<std::uint8_t, net::kDtlsMaxDatagram>& b) {
    return net::relay::Kind(b[0]);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Net net;
  // Records: [who][length][bytes]; who % 3: 0 the host's tunnel, 1 the client's, 2 a stranger.
  std::size_t at = 0;
  while (at + 2 <= size) {
    std::uint8_t who = data[at], len = data[at + 1];
    at += 2;
    std::size_t n = std::min<std::size_t>(len, size - at);
    std::span<const std::uint8_t> bytes(data + at, n);
    at += n;
    auto forwardedBefore = net.relay.counters().forwarded;
    switch (who % 3) {
      case 0:
      case 1: {
        auto& link = net.peers[who % 3].link;
        if (link->connected() && !bytes.empty()) link->send(bytes);
        break;
      }
      default:
        net.relay.receive(addressOf(1000 + who), bytes);
        check(net.relay.counters().forwarded == forwardedBefore);
        break;
    }
    net.pump();
  }
  net.relay.tick();
  net.pump();
  return 0;
}
