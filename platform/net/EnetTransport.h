#pragma once
// ENet behind Transport: the direct transport, and the base of the relay's. Internal to
// platform/net.

#include <enet/enet.h>

#include <chrono>
#include <vector>

#include "platform/net/Transport.h"
#include "platform/net/Wire.h"

namespace motorua::net {

/// Initialises ENet once for the process; false when it could not start.
bool initEnet();

/// The newest reliable sequence number sent on each channel of one connection.
struct ReliableSent {
  bool any[wire::kChannelCount] = {};
  std::uint16_t last[wire::kChannelCount] = {};
};
/// The header of a datagram ENet sends without its sent time, as it sends acknowledgements.
inline constexpr std::size_t kShortDatagramHeader = 2;
/// True when a datagram ENet sent holds acknowledgements and nothing else.
bool onlyAcknowledgements(std::span<const std::uint8_t> datagram);
/// Puts the commands of `acks`, a datagram of acknowledgements only, into `datagram` (of
/// `length` bytes, in a buffer of at least `limit`) right after its header, as ENet itself sends
/// acknowledgements with other commands: both must be for the same connection and the result
/// no longer than `limit`. Returns the new length, or 0 when they cannot go together.
std::size_t addAcknowledgements(std::span<const std::uint8_t> acks, std::uint8_t* datagram,
                                std::size_t length, std::size_t limit);
/// Adds one datagram that ENet sent on a connection to `traffic`, command by command.
void countDatagram(std::span<const std::uint8_t> datagram, ReliableSent& seen,
                   SentTraffic& traffic);
/// Fills `out` from a numeric address or a host name; "" and "0.0.0.0" are any address.
bool resolve(const std::string& address, std::uint16_t port, ENetAddress& out);

class EnetTransport : public Transport {
 public:
  /// `listening`: a host's transport, whose slots the keep-alive and the half-open limit free.
  EnetTransport(ENetHost* host, bool listening) : host_(host), listening_(listening) {
    host_->maximumPacketSize = wire::kMaxMessage;
  }
  ~EnetTransport() override {
    dropPacket();
    enet_host_destroy(host_);
  }

  std::uint16_t boundPort() const override {
    ENetAddress a{};
    if (enet_socket_get_address(host_->socket, &a) != 0) return 0;
    return a.port;
  }

  bool poll(TransportEvent& out) override {
    dropPacket();
    if (!serving_) beginService();
    ENetEvent ev;
    int r = enet_host_service(host_, &ev, 0);
    if (r <= 0) {
      sweep();
      return false;
    }
    out.peer = std::uint32_t(ev.peer - host_->peers);
    out.channel = ev.channelID;
    out.data = ev.data;
    out.bytes = {};
    switch (ev.type) {
      case ENET_EVENT_TYPE_CONNECT:
        out.kind = TransportEvent::Kind::Connect;
        break;
      case ENET_EVENT_TYPE_DISCONNECT:
        out.kind = TransportEvent::Kind::Disconnect;
        break;
      case ENET_EVENT_TYPE_RECEIVE:
        out.kind = TransportEvent::Kind::Receive;
        packet_ = ev.packet;
        out.bytes = {packet_->data, packet_->dataLength};
        break;
      default:
        return false;
    }
    return true;
  }

  void send(std::uint32_t peer, std::uint8_t channel, std::span<const std::uint8_t> bytes,
            bool reliable) override {
    if (peer >= host_->peerCount) return;
    ENetPeer* p = &host_->peers[peer];
    if (p->state != ENET_PEER_STATE_CONNECTED) return;
    ENetPacket* pk =
        enet_packet_create(bytes.data(), bytes.size(), reliable ? ENET_PACKET_FLAG_RELIABLE : 0);
    if (pk && enet_peer_send(p, channel, pk) != 0) enet_packet_destroy(pk);
  }

  void disconnect(std::uint32_t peer, std::uint32_t code, bool now) override {
    if (peer >= host_->peerCount) return;
    ENetPeer* p = &host_->peers[peer];
    if (now)
      enet_peer_disconnect_now(p, code);
    else
      enet_peer_disconnect_later(p, code);
  }

  void flush() override { enet_host_flush(host_); }
  std::uint64_t bytesSent() const override { return host_->totalSentData; }
  std::uint64_t bytesReceived() const override { return host_->totalReceivedData; }
  SentTraffic sentTraffic() const override {
    SentTraffic t = traffic_;
    t.datagrams = host_->totalSentPackets;
    return t;
  }

  ENetHost* host() { return host_; }

  /// How long a peer may take over the transport's own connect, in real time: connects that are
  /// never answered would hold their slot for half a minute.
  static constexpr auto kHalfOpenLimit = std::chrono::milliseconds(1500);
  /// A peer connected to a host that stops answering is let go after this many milliseconds
  /// (ENet's own default keeps a vanished phone's slot for half a minute). A client keeps ENet's
  /// limits for its host, so a host that stops for a few seconds does not lose its players.
  static constexpr enet_uint32 kTimeoutMinimum = 2000, kTimeoutMaximum = 3000;
  /// A host that has not been polled for this long stopped itself (a scene loading, the game in
  /// the background): its peers' answers wait unread in its socket.
  static constexpr auto kStall = std::chrono::milliseconds(kTimeoutMinimum / 2);

 protected:
  // ENet looks for timed-out peers before it reads what has arrived. After a stall of this
  // host's own, its peers get ENet's long limits for this one service, so the answers that have
  // been waiting are read before anyone is judged silent; sweep() puts the keep-alive back.
  void beginService() {
    serving_ = true;
    if (!listening_) return;
    auto now = std::chrono::steady_clock::now();
    if (now - lastSweep_ < kStall) return;
    for (size_t i = 0; i < host_->peerCount; ++i) {
      ENetPeer& p = host_->peers[i];
      if (p.state == ENET_PEER_STATE_CONNECTED)
        enet_peer_timeout(&p, ENET_PEER_TIMEOUT_LIMIT, ENET_PEER_TIMEOUT_MINIMUM,
                          ENET_PEER_TIMEOUT_MAXIMUM);
    }
  }
  // Once per poll that found nothing more: frees the slots of peers stuck half-way through
  // connecting, and gives every connected peer the keep-alive limits.
  void sweep() {
    auto now = std::chrono::steady_clock::now();
    serving_ = false;
    lastSweep_ = now;
    if (!listening_) return;
    if (slots_.size() != host_->peerCount) slots_.assign(host_->peerCount, {});
    for (size_t i = 0; i < host_->peerCount; ++i) {
      ENetPeer& p = host_->peers[i];
      Slot& s = slots_[i];
      if (p.state == ENET_PEER_STATE_DISCONNECTED) {
        s = {};
        continue;
      }
      if (!s.inUse || s.connectID != p.connectID) {  // a new connection in this slot
        s.inUse = true;
        s.connectID = p.connectID;
        s.since = now;
      }
      if (p.state == ENET_PEER_STATE_CONNECTED && p.timeoutMaximum != kTimeoutMaximum)
        enet_peer_timeout(&p, ENET_PEER_TIMEOUT_LIMIT, kTimeoutMinimum, kTimeoutMaximum);
      bool halfOpen = p.state == ENET_PEER_STATE_ACKNOWLEDGING_CONNECT ||
                      p.state == ENET_PEER_STATE_CONNECTION_PENDING;
      if (halfOpen && now - s.since > kHalfOpenLimit) {
        enet_peer_reset(&p);
        s = {};
      }
    }
  }
  void dropPacket() {
    if (packet_) enet_packet_destroy(packet_);
    packet_ = nullptr;
  }
  ENetHost* host_;
  ENetPacket* packet_ = nullptr;
  SentTraffic traffic_;  // what a subclass that sees the datagrams counts
  bool listening_;
  bool serving_ = false;  // between the first poll of a frame and the sweep that ends it
  std::chrono::steady_clock::time_point lastSweep_ = std::chrono::steady_clock::now();
  struct Slot {
    bool inUse = false;
    enet_uint32 connectID = 0;                    // the connection seen in it
    std::chrono::steady_clock::time_point since;  // first seen in use
  };
  std::vector<Slot> slots_;  // by peer
};

}  // namespace motorua::net
