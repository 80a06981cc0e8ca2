#pragma once
// The session: one manager per World, on a persistent object tagged "MultiplayerObj". Host =
// server + local client 0. Destroying the manager's object shuts the session down.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Events.h"
#include "platform/core/Object.h"
#include "platform/core/Reflect.h"
#include "platform/core/Result.h"

namespace motorua {

class World;
class GameObject;
class NetworkObject;

/// Where to connect, or where to listen when `listenAddress` is empty: `address`.
struct ConnectionData {
  std::string address = "127.0.0.1";  // server address (clients) or bind address (servers)
  int port = 27015;                   // UDP port; 0 lets a server pick a free one
  std::string listenAddress;          // servers bind here when set
  void reflect(Reflector& r) {
    r.field("address", address);
    r.field("port", port);
    r.field("listenAddress", listenAddress);
  }
};

/// A relay allocation to connect through, as the relay service handed it out (bytes decoded).
struct RelayData {
  std::string allocationId;
  std::string host;  // the relay's UDP address
  int port = 0;
  std::string key;                 // the pre-shared key's bytes
  std::string connectionData;      // names this peer in the allocation: its key's identity
  std::string hostConnectionData;  // names the host
  std::string connectionType = "dtls";
  bool isSet() const { return !allocationId.empty(); }
};

namespace detail {
class TickHub;
}

/// A network tick subscription; it unsubscribes when it goes, in either destruction order.
class TickSubscription {
 public:
  TickSubscription() = default;
  TickSubscription(std::weak_ptr<detail::TickHub> hub, std::uint64_t id)
      : hub_(std::move(hub)), id_(id) {}
  TickSubscription(TickSubscription&& o) noexcept { *this = std::move(o); }
  TickSubscription& operator=(TickSubscription&& o) noexcept;
  TickSubscription(const TickSubscription&) = delete;
  TickSubscription& operator=(const TickSubscription&) = delete;
  ~TickSubscription() { reset(); }
  void reset();
  explicit operator bool() const { return id_ != 0 && !hub_.expired(); }

 private:
  std::weak_ptr<detail::TickHub> hub_;
  std::uint64_t id_ = 0;
};

/// Calls `fn` at every network tick while a session runs, until the subscription goes or
/// `owner` is destroyed.
TickSubscription subscribeNetworkTick(Component& owner, std::function<void()> fn);

class NetworkManager : public Component {
 public:
  // Content fields.
  TemplateRef playerPrefab;  // default player object spawned for every connecting client
  int tickRate = 30;         // Hz
  int maxConnections = 8;    // remote clients; more are refused with a reason
  ConnectionData connectionData;
  // Development and test scenes ride solo at once: a host on connectionData when the manager
  // starts. The game scene's room connection starts its sessions itself.
  bool startHostOnStart = false;

  void reflect(Reflector& r) override {
    r.field("playerPrefab", playerPrefab);
    r.field("tickRate", tickRate);
    r.field("maxConnections", maxConnections);
    r.field("connectionData", connectionData);
    r.field("startHostOnStart", startHostOnStart);
  }

  /// The live manager of this World, or nullptr.
  static NetworkManager* of(World& world);

  void setConnectionData(std::string address, int port, std::string listenAddress = {});
  void setRelayData(RelayData relay) { relay_ = std::move(relay); }
  const RelayData& relayData() const { return relay_; }

  Result<void> startHost();
  Result<void> startServer();
  /// True once the transport has started; connected() tells when the server accepted us.
  Result<void> startClient();
  /// Voluntary: raises the stopped events only.
  void shutdown();

  bool isServer() const;
  bool isHost() const;
  bool isClient() const;
  bool isListening() const;
  /// A client accepted by its server (always true on a running host).
  bool isConnectedClient() const;
  std::uint64_t localClientId() const;
  /// The port a running server listens on (useful when it was 0).
  int boundPort() const;
  /// Why the server refused or dropped this client, when it said.
  const std::string& disconnectReason() const;
  /// The client's player object on the server, or nullptr.
  NetworkObject* playerObjectOf(std::uint64_t clientId) const;
  std::size_t connectedClientCount() const;

  /// Instantiates a template as a networked object spawned for `ownerClientId`, with the
  /// ownership known before its creation runs on every device (server only).
  Result<GameObject*> spawnTemplate(const TemplateRef& t, std::uint64_t ownerClientId,
                                    Vec3 position, Quat rotation, bool asPlayerObject = false);

  EventList<> onServerStarted;
  EventList<bool> onServerStopped;  // wasHost
  EventList<> onClientStarted;
  EventList<bool> onClientStopped;  // wasHost
  EventList<std::uint64_t> onClientConnected;
  EventList<std::uint64_t> onClientDisconnected;

  void onCreate() override;
  void onStart() override;
  void onDestroy() override;

 private:
  RelayData relay_;
};

/// Registers NetworkManager, NetworkObject and NetworkTransform for content.
class TypeRegistry;
void registerNetTypes(TypeRegistry& types);

}  // namespace motorua
