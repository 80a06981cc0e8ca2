#include "platform/net/Transport.h"

#include <enet/enet.h>

#include <mutex>

#include "platform/net/Wire.h"

namespace motorua::net {

namespace {

bool initEnet() {
  static std::once_flag once;
  static bool ok = false;
  // Left initialised for the life of the process; several Worlds share it.
  std::call_once(once, [] { ok = enet_initialize() == 0; });
  return ok;
}

bool resolve(const std::string& address, std::uint16_t port, ENetAddress& out) {
  out.port = port;
  if (address.empty() || address == "0.0.0.0") {
    out.host = ENET_HOST_ANY;
    return true;
  }
  if (enet_address_set_host_ip(&out, address.c_str()) == 0) return true;
  return enet_address_set_host(&out, address.c_str()) == 0;
}

class EnetTransport final : public Transport {
 public:
  explicit EnetTransport(ENetHost* host) : host_(host) {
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
    ENetEvent ev;
    int r = enet_host_service(host_, &ev, 0);
    if (r <= 0) return false;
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

  ENetHost* host() { return host_; }

 private:
  void dropPacket() {
    if (packet_) enet_packet_destroy(packet_);
    packet_ = nullptr;
  }
  ENetHost* host_;
  ENetPacket* packet_ = nullptr;
};

}  // namespace

Result<std::unique_ptr<Transport>> Transport::listen(const std::string& address, std::uint16_t port,
                                                     std::size_t maxPeers) {
  if (!initEnet()) return Error{"the UDP transport could not start"};
  ENetAddress a{};
  if (!resolve(address, port, a)) return Error{"unknown address '" + address + "'"};
  ENetHost* h = enet_host_create(&a, maxPeers, wire::kChannelCount, 0, 0);
  if (!h)
    return Error{"could not listen on " + address + ":" + std::to_string(port) +
                 " (the port may be in use)"};
  return std::unique_ptr<Transport>(new EnetTransport(h));
}

Result<std::unique_ptr<Transport>> Transport::connect(const std::string& address,
                                                      std::uint16_t port,
                                                      std::uint32_t connectData) {
  if (!initEnet()) return Error{"the UDP transport could not start"};
  ENetAddress a{};
  if (!resolve(address, port, a) || a.host == ENET_HOST_ANY || port == 0)
    return Error{"unknown address '" + address + ":" + std::to_string(port) + "'"};
  ENetHost* h = enet_host_create(nullptr, 1, wire::kChannelCount, 0, 0);
  if (!h) return Error{"could not open a UDP socket"};
  auto t = std::make_unique<EnetTransport>(h);
  if (!enet_host_connect(h, &a, wire::kChannelCount, connectData))
    return Error{"could not start connecting to " + address};
  return std::unique_ptr<Transport>(std::move(t));
}

}  // namespace motorua::net
