// Connections and the handshake. The transport's connect carries the wire version, so a client
// of another protocol is refused before it sends anything; a client then says hello with its game
// version and has kHandshakeTimeout seconds to do so. The server answers in a fixed order:
// welcome (the client's id and the tick rate), the snapshot of every spawned object with its
// current values, the client's player object, then ready; so a client is told it is connected
// only once its world is complete. Refusals go as a message and as the disconnect code, since
// the message may be lost with the connection.

#include "platform/net/NetworkSystem.h"

#include <chrono>

#include "platform/net/Transport.h"

namespace motorua {

namespace {

constexpr int kMaxEventsPerFrame = 4096;

// Time limits run on the wall clock: a headless host's game clock runs far faster than real
// time, and a peer on the other end of the network lives in real time.
double wallSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

void NetworkSystem::refuse(std::uint32_t peer, wire::Reason reason, std::string_view text) {
  out_.clear();
  wire::encodeRefuse(out_, reason, text);
  sendToPeer(peer, wire::Channel::Reliable, out_);
  transport_->disconnect(peer, std::uint32_t(reason), false);
  world_.log().info(std::string("network: refused a connection: ") + std::string(text));
}

void NetworkSystem::receive() {
  net::TransportEvent ev;
  for (int n = 0; n < kMaxEventsPerFrame && transport_ && transport_->poll(ev); ++n) {
    if (ev.peer >= peers_.size()) continue;
    Peer& p = peers_[ev.peer];
    switch (ev.kind) {
      case net::TransportEvent::Kind::Connect:
        if (role_ == Role::Client) {
          p.connected = true;
          out_.clear();
          wire::encodeHello(out_, world_.app().version());
          sendToPeer(0, wire::Channel::Reliable, out_);
        } else {
          p = Peer{};
          p.connected = true;
          p.connectedAt = wallSeconds();
          if (ev.data != wire::kWireVersion)
            refuse(ev.peer, wire::Reason::Version, "the game versions differ");
        }
        break;
      case net::TransportEvent::Kind::Disconnect:
        if (role_ == Role::Client) {
          if (disconnectReason_.empty()) {
            switch (wire::Reason(ev.data)) {
              case wire::Reason::Full:
                disconnectReason_ = "the room is full";
                break;
              case wire::Reason::Version:
                disconnectReason_ = "the game versions differ";
                break;
              case wire::Reason::Shutdown:
                disconnectReason_ = "the host closed the session";
                break;
              default:
                disconnectReason_ = welcomed_ ? "the connection was lost" : "could not connect";
            }
          }
          connectionLost();
          return;
        }
        clientLeft(ev.peer);
        break;
      case net::TransportEvent::Kind::Receive:
        if (isServer()) {
          if (p.budgetFrame != world_.frameCount()) {
            p.budgetFrame = world_.frameCount();
            p.budgetUsed = 0;
          }
          if (++p.budgetUsed > kMessageBudget) {
            world_.log().warning("network: let go of " +
                                 (p.accepted ? clientName(p.clientId) : std::string("a peer")) +
                                 ", which sent more than " + std::to_string(kMessageBudget) +
                                 " messages in one frame");
            transport_->disconnect(ev.peer, std::uint32_t(wire::Reason::Protocol), true);
            clientLeft(ev.peer);
            break;
          }
        }
        handle(ev.peer, ev.bytes);
        break;
    }
  }
  if (isServer() && transport_) {
    double now = wallSeconds();
    for (std::uint32_t i = 0; i < peers_.size(); ++i) {
      Peer& p = peers_[i];
      if (p.connected && !p.accepted && p.connectedAt >= 0 &&
          now - p.connectedAt > kHandshakeTimeout) {
        p.connectedAt = -1;  // once
        transport_->disconnect(i, std::uint32_t(wire::Reason::Timeout), true);
        p = Peer{};
      }
    }
  }
}

void NetworkSystem::acceptHello(std::uint32_t peer, Peer& p) {
  if (msg_.hello.wireVersion != wire::kWireVersion ||
      msg_.hello.gameVersion != world_.app().version())
    return refuse(peer, wire::Reason::Version, "the game versions differ");
  std::size_t accepted = 0;
  for (auto& q : peers_) accepted += q.accepted ? 1 : 0;
  if (accepted >= maxConnections_) return refuse(peer, wire::Reason::Full, "the room is full");
  p.accepted = true;
  p.clientId = nextClientId_++;
  peerOfClient_[p.clientId] = peer;
  out_.clear();
  wire::encodeWelcome(out_, p.clientId, std::uint32_t(tickRate_));
  sendToPeer(peer, wire::Channel::Reliable, out_);
  // The late joiner's snapshot: every spawned object with its current values.
  for (auto* o : spawned_) {
    out_.clear();
    encodeSpawn(*o, p.clientId, out_);
    sendToPeer(peer, wire::Channel::Reliable, out_);
  }
  std::uint64_t id = p.clientId;
  spawnPlayerObject(id);
  if (!peerOfClient_.count(id)) return;  // left meanwhile
  out_.clear();
  wire::encodeReady(out_);
  sendToPeer(peer, wire::Channel::Reliable, out_);
  raise([id](NetworkManager& mm) { mm.onClientConnected.invoke(id); });
}

void NetworkSystem::clientLeft(std::uint32_t peer) {
  Peer p = peers_[peer];
  peers_[peer] = Peer{};
  if (!p.accepted) return;
  peerOfClient_.erase(p.clientId);
  // A leaving client's objects go on every device (the despawns go out as they are destroyed).
  for (auto* o : spawned_)
    if (o->owner_ == p.clientId && !o->isSceneObject()) world_.destroy(o->gameObject());
  playerObjects_.erase(p.clientId);
  std::uint64_t id = p.clientId;
  raise([id](NetworkManager& m) { m.onClientDisconnected.invoke(id); });
}

}  // namespace motorua
