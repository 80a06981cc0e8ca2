// ENet through the relay. ENet's own socket talks only to the relay; what arrives there is
// opened by the tunnel and handed to ENet from a loopback socket standing for the peer that
// sent it, so ENet knows each relay peer by that socket's address and its replies to the
// peer come out there, to go back into the tunnel. ENet keeps its reliability; the tunnel
// adds secrecy and proof of who is talking.

#include <algorithm>
#include <array>
#include <deque>

#include "platform/net/Dtls.h"
#include "platform/net/EnetTransport.h"
#include "platform/net/RelayProtocol.h"

namespace motorua::net {

namespace {

namespace proto = relay;

constexpr std::size_t kMaxPending = 64;   // ENet datagrams held while the tunnel comes up
constexpr enet_uint32 kTunnelMtu = 1200;  // ENet datagrams fit a tunnelled message
constexpr enet_uint32 kPingEveryMs = enet_uint32(proto::kPingInterval * 1000);
// ENet answers what arrives at once, often in a datagram of acknowledgements alone; each
// datagram costs the tunnel its framing and encryption. So acknowledgements wait up to this
// long to ride in the next datagram to the same peer (a tick's, as a rule).
constexpr enet_uint32 kAckWaitMs = 30;
const enet_uint32 kLoopback = ENET_HOST_TO_NET_32(0x7F000001);

class RelayTransport;
thread_local RelayTransport* serving = nullptr;  // the transport inside enet_host_service

int interceptThunk(ENetHost* h, ENetEvent*);

// A loopback socket standing for one relay peer, connected to ENet's socket so it hears
// nobody else.
struct Proxy {
  std::uint16_t peer = 0;
  ENetSocket socket = ENET_SOCKET_NULL;
  ENetAddress address{};
  ReliableSent sent;  // what ENet sent to this peer, to count its resends
  // Acknowledgements waiting for the next datagram: the tunnel header's room, then an ENet
  // datagram of acknowledgements only.
  std::vector<std::uint8_t> acks;
  enet_uint32 acksSince = 0;
};

class RelayTransport final : public EnetTransport {
 public:
  RelayTransport(ENetHost* h, const ENetAddress& relay, std::unique_ptr<DtlsLink> link, bool isHost,
                 std::size_t maxPeers)
      : EnetTransport(h, isHost),
        relay_(relay),
        link_(std::move(link)),
        isHost_(isHost),
        maxPeers_(maxPeers) {
    h->intercept = interceptThunk;
    h->mtu = kTunnelMtu;
    sendTunnel();  // the first hello
  }

  ~RelayTransport() override {
    link_->close();
    sendTunnel();
    for (auto& p : proxies_) enet_socket_destroy(p.socket);
    for (auto& p : retired_) enet_socket_destroy(p.socket);
  }

  // The proxy standing for the host, which a client connects to.
  const Proxy* openProxy(std::uint16_t peer) {
    ENetAddress enetSide{};
    if (enet_socket_get_address(host_->socket, &enetSide) != 0) return nullptr;
    enetSide.host = kLoopback;
    Proxy p;
    p.peer = peer;
    p.socket = enet_socket_create(ENET_SOCKET_TYPE_DATAGRAM);
    if (p.socket == ENET_SOCKET_NULL) return nullptr;
    ENetAddress bindAt{kLoopback, 0};
    if (enet_socket_set_option(p.socket, ENET_SOCKOPT_NONBLOCK, 1) != 0 ||
        enet_socket_bind(p.socket, &bindAt) != 0 ||
        enet_socket_get_address(p.socket, &p.address) != 0 ||
        enet_socket_connect(p.socket, &enetSide) != 0) {
      enet_socket_destroy(p.socket);
      return nullptr;
    }
    p.address.host = kLoopback;
    proxies_.push_back(p);
    return &proxies_.back();
  }

  bool poll(TransportEvent& out) override {
    pumpOut();
    if (takeLost(out)) return true;
    serving = this;
    bool got = EnetTransport::poll(out);
    serving = nullptr;
    if (got) return true;
    pumpOut();
    return takeLost(out);
  }

  void flush() override {
    EnetTransport::flush();
    pumpOut();
  }

  // Called by ENet for each datagram its socket read: 0 lets ENet handle it, 1 drops it.
  int intercepted() {
    const ENetAddress& from = host_->receivedAddress;
    if (from.host == kLoopback && proxyAt(from)) return 0;
    if (from.host != relay_.host || from.port != relay_.port) return 1;
    bool wasUp = link_->connected();
    link_->receive({host_->receivedData, host_->receivedDataLength});
    sendTunnel();
    if (!wasUp && link_->connected()) sendPending();
    while (std::size_t n = link_->read(message_)) deliver(n);
    if (link_->failed()) lostAll_ = true;
    return 1;
  }

 private:
  Proxy* proxyAt(const ENetAddress& a) {
    for (auto& p : proxies_)
      if (p.address.port == a.port) return &p;
    return nullptr;
  }
  Proxy* proxyOf(std::uint16_t peer) {
    for (auto& p : proxies_)
      if (p.peer == peer) return &p;
    return nullptr;
  }

  // A message out of the tunnel.
  void deliver(std::size_t n) {
    if (n < proto::kHeaderSize) return;
    auto kind = proto::Kind(message_[0]);
    std::uint16_t peer = proto::peerOf(message_.data());
    if (kind == proto::Kind::PeerLeft && isHost_) {
      // Retired at once: a newer link under the same number gets a fresh proxy, so ENet
      // never mistakes it for the peer that left.
      auto it = std::find_if(proxies_.begin(), proxies_.end(),
                             [&](const Proxy& q) { return q.peer == peer; });
      if (it != proxies_.end()) {
        retired_.push_back(*it);
        proxies_.erase(it);
      }
      return;
    }
    if (kind != proto::Kind::Data) return;
    const Proxy* p = proxyOf(peer);
    if (!p && isHost_ && proxies_.size() < maxPeers_) p = openProxy(peer);
    if (!p) return;
    ENetBuffer b{message_.data() + proto::kHeaderSize, n - proto::kHeaderSize};
    enet_socket_send(p->socket, nullptr, &b, 1);
  }

  // What ENet sent to the proxies goes into the tunnel; quiet links get a keepalive.
  void pumpOut() {
    if (!link_->connected() && !link_->failed()) {
      link_->tick();
      sendTunnel();
    }
    for (auto& p : proxies_) {
      for (;;) {
        ENetAddress from{};
        ENetBuffer b{message_.data() + proto::kHeaderSize, message_.size() - proto::kHeaderSize};
        int n = enet_socket_receive(p.socket, &from, &b, 1);
        if (n <= 0) break;
        std::size_t length = std::size_t(n);
        std::uint8_t* datagram = message_.data() + proto::kHeaderSize;
        countDatagram({datagram, length}, p.sent, traffic_);
        if (holdAcknowledgements(p, {datagram, length})) continue;
        if (!p.acks.empty()) {
          std::span<const std::uint8_t> held(p.acks);
          if (std::size_t merged = addAcknowledgements(held.subspan(proto::kHeaderSize), datagram,
                                                       length, kTunnelMtu)) {
            length = merged;
            p.acks.clear();
          } else {
            sendAcknowledgements(p);
          }
        }
        proto::writeHeader(message_.data(), proto::Kind::Data, p.peer);
        sendMessage({message_.data(), proto::kHeaderSize + length});
      }
      if (!p.acks.empty() && enet_time_get() - p.acksSince >= kAckWaitMs) sendAcknowledgements(p);
    }
    if (link_->connected() && enet_time_get() - lastOut_ >= kPingEveryMs) {
      std::uint8_t ping[proto::kHeaderSize];
      proto::writeHeader(ping, proto::Kind::Ping, proto::kHostPeer);
      sendMessage(ping);
    }
  }

  // Keeps a datagram of acknowledgements only, with any already waiting; false for others.
  bool holdAcknowledgements(Proxy& p, std::span<const std::uint8_t> d) {
    if (!onlyAcknowledgements(d)) return false;
    constexpr std::size_t header = kShortDatagramHeader;
    if (!p.acks.empty()) {
      auto heldHeader = p.acks.begin() + proto::kHeaderSize;
      bool fits = p.acks.size() - proto::kHeaderSize + d.size() - header <= kTunnelMtu;
      if (fits && std::equal(d.begin(), d.begin() + header, heldHeader)) {
        p.acks.insert(p.acks.end(), d.begin() + header, d.end());  // the commands
        return true;
      }
      sendAcknowledgements(p);
    }
    p.acks.resize(proto::kHeaderSize);
    p.acks.insert(p.acks.end(), d.begin(), d.end());
    p.acksSince = enet_time_get();
    return true;
  }

  void sendAcknowledgements(Proxy& p) {
    proto::writeHeader(p.acks.data(), proto::Kind::Data, p.peer);
    sendMessage(p.acks);
    p.acks.clear();
  }

  void sendMessage(std::span<const std::uint8_t> m) {
    if (link_->connected()) {
      if (link_->send(m)) sendTunnel();
    } else if (!link_->failed() && pending_.size() < kMaxPending) {
      pending_.emplace_back(m.begin(), m.end());
    }
  }

  void sendPending() {
    for (auto& m : pending_) link_->send(m);
    pending_.clear();
    sendTunnel();
  }

  void sendTunnel() {
    while (std::size_t n = link_->takeDatagram(datagram_)) {
      ENetBuffer b{datagram_.data(), n};
      if (enet_socket_send(host_->socket, &relay_, &b, 1) > 0) {
        traffic_.tunnel += n;
        ++traffic_.tunnelDatagrams;
      }
      lastOut_ = enet_time_get();
    }
  }

  // Peers the relay says are gone, or all of them when the tunnel broke, end at once rather
  // than after ENet's own time-out.
  bool takeLost(TransportEvent& out) {
    for (std::size_t i = 0; i < host_->peerCount; ++i) {
      ENetPeer& e = host_->peers[i];
      if (e.state == ENET_PEER_STATE_DISCONNECTED) continue;
      bool gone = lostAll_;
      for (const Proxy& p : retired_) gone = gone || p.address.port == e.address.port;
      if (!gone) continue;
      enet_peer_reset(&e);
      out = TransportEvent{};
      out.kind = TransportEvent::Kind::Disconnect;
      out.peer = std::uint32_t(i);
      return true;
    }
    for (const Proxy& p : retired_) enet_socket_destroy(p.socket);
    retired_.clear();
    return false;
  }

  ENetAddress relay_;
  std::unique_ptr<DtlsLink> link_;
  bool isHost_;
  std::size_t maxPeers_;
  std::deque<Proxy> proxies_;
  std::vector<Proxy> retired_;  // of peers that left, until ENet has let go of them
  bool lostAll_ = false;
  std::vector<std::vector<std::uint8_t>> pending_;
  enet_uint32 lastOut_ = 0;
  std::array<std::uint8_t, kDtlsMaxDatagram> message_{};
  std::array<std::uint8_t, kDtlsMaxDatagram> datagram_{};
};

int interceptThunk(ENetHost* h, ENetEvent*) {
  return serving && serving->host() == h ? serving->intercepted() : 1;
}

Result<std::unique_ptr<RelayTransport>> open(const RelayEndpoint& relay, std::size_t maxPeers,
                                             bool isHost) {
  if (!initEnet()) return Error{"the UDP transport could not start"};
  ENetAddress to{};
  if (!resolve(relay.address, relay.port, to) || to.host == ENET_HOST_ANY || relay.port == 0)
    return Error{"unknown relay address '" + relay.address + ":" + std::to_string(relay.port) +
                 "'"};
  if (relay.identity.empty() || relay.key.size() != kDtlsKeySize)
    return Error{"the relay credentials are incomplete"};
  auto link = DtlsLink::client(relay.identity, relay.key);
  if (!link) return Error{"the relay tunnel could not start"};
  ENetAddress any{ENET_HOST_ANY, 0};
  ENetHost* h = enet_host_create(&any, maxPeers, wire::kChannelCount, 0, 0);
  if (!h) return Error{"could not open a UDP socket"};
  return std::make_unique<RelayTransport>(h, to, std::move(link), isHost, maxPeers);
}

}  // namespace

Result<std::unique_ptr<Transport>> Transport::listenViaRelay(const RelayEndpoint& relay,
                                                             std::size_t maxPeers) {
  auto t = open(relay, maxPeers, true);
  if (!t) return Error{t.error()};
  return std::unique_ptr<Transport>(std::move(t.value()));
}

Result<std::unique_ptr<Transport>> Transport::connectViaRelay(const RelayEndpoint& relay,
                                                              std::uint32_t connectData) {
  auto t = open(relay, 1, false);
  if (!t) return Error{t.error()};
  const Proxy* host = t.value()->openProxy(proto::kHostPeer);
  if (!host) return Error{"could not open a UDP socket"};
  if (!enet_host_connect(t.value()->host(), &host->address, wire::kChannelCount, connectData))
    return Error{"could not start connecting through the relay"};
  return std::unique_ptr<Transport>(std::move(t.value()));
}

}  // namespace motorua::net
