#pragma once
// The session behind NetworkManager: transport, handshake, spawned objects, variable and
// transform replication, server calls and the network tick. Internal to platform/net (tests
// and benchmarks read its counters).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/core/Content.h"
#include "platform/core/World.h"
#include "platform/net/NetworkBehaviour.h"
#include "platform/net/NetworkManager.h"
#include "platform/net/NetworkObject.h"
#include "platform/net/NetworkTransform.h"
#include "platform/net/Transport.h"
#include "platform/net/Wire.h"

namespace motorua {

namespace net {
class Transport;
}

namespace detail {
class TickHub {
 public:
  std::uint64_t add(Component& owner, std::function<void()> fn);
  void remove(std::uint64_t id);
  void raise(World& world);
  std::size_t size() const;

 private:
  struct Sub {
    std::uint64_t id;
    Ref<Component> owner;
    std::function<void()> fn;
  };
  std::vector<Sub> subs_;
  std::uint64_t last_ = 0;
  int depth_ = 0;
};
}  // namespace detail

class NetworkSystem final : public WorldSystem {
 public:
  enum class Role { None, Server, Host, Client };
  static constexpr double kHandshakeTimeout = 3.0;  // s of wall-clock time to say hello
  /// Messages one peer may have handled in one frame; a peer over it is flooding and is let go,
  /// so it cannot starve the others (a client sends a few per tick).
  static constexpr int kMessageBudget = 256;
  /// Objects a server may have spawned on a client at once.
  static constexpr std::size_t kMaxRemoteObjects = 1024;
  static constexpr int kMaxWarningsPerPeer = 32;

  explicit NetworkSystem(World& world);
  ~NetworkSystem() override;

  Role role() const { return role_; }
  bool isServer() const { return role_ == Role::Server || role_ == Role::Host; }
  bool isHost() const { return role_ == Role::Host; }
  bool isClient() const { return role_ == Role::Host || role_ == Role::Client; }
  bool isConnectedClient() const { return isClient() && connected_; }
  std::uint64_t localClientId() const { return localClientId_; }
  int boundPort() const;
  const std::string& disconnectReason() const { return disconnectReason_; }
  std::size_t connectedClientCount() const;
  NetworkObject* playerObjectOf(std::uint64_t clientId) const;
  NetworkObject* findObject(std::uint32_t netId) const;

  // Manager.
  void adoptManager(NetworkManager& m);
  void releaseManager(NetworkManager& m);
  NetworkManager* manager() const { return manager_.get(); }
  Result<void> start(Role role, NetworkManager& m);
  /// A session on a transport made by the caller (a fuzzing harness feeds one from memory).
  Result<void> start(Role role, NetworkManager& m, std::unique_ptr<net::Transport> transport);
  void shutdown();

  // Objects.
  Result<void> spawn(NetworkObject& o, std::uint64_t owner, bool playerObject,
                     bool destroyWithScene);
  Result<void> despawn(NetworkObject& o, bool destroy);
  Result<GameObject*> spawnTemplate(const TemplateRef& t, std::uint64_t owner, Vec3 position,
                                    Quat rotation, bool playerObject);

  // Variables and calls.
  void varWritten(NetVarBase& v);
  Result<void> sendCall(NetworkBehaviour& b, ServerCallBase& c,
                        const std::function<void(wire::Writer&)>& encodeArgs, std::uint32_t argc);

  std::shared_ptr<detail::TickHub> tickHub() const { return ticks_; }

  // Traffic counters of the transport (0 without one).
  std::uint64_t bytesSent() const;
  std::uint64_t bytesReceived() const;
  net::SentTraffic sentTraffic() const;
  /// Bytes of the messages this device sent, before the transport's framing, by what they held.
  struct SentMessages {
    std::uint64_t poses = 0;    // transform samples, alone or inside a tick's update
    std::uint64_t vars = 0;     // variable updates
    std::uint64_t calls = 0;    // server calls
    std::uint64_t objects = 0;  // spawns and despawns
    std::uint64_t session = 0;  // the handshake
  };
  const SentMessages& sentMessages() const { return sentMessages_; }

  void onStage(Stage s) override;
  void onObjectDestroying(GameObject& go) override;

 private:
  struct Peer {
    bool connected = false;
    bool accepted = false;
    std::uint64_t clientId = 0;
    double connectedAt = 0;  // wall-clock seconds
    int warnings = 0;
    std::uint64_t budgetFrame = 0;  // the frame `budgetUsed` counts
    int budgetUsed = 0;
  };
  struct Dirty {
    Ref<NetworkBehaviour> behaviour;
    std::uint32_t var;
  };
  struct LocalSpawn {
    std::string_view templateId;
    std::uint64_t owner;
    bool playerObject;
    NetworkObject* made = nullptr;
    Error error;
  };

  void built(const BuiltObjects& b);
  void receive();
  void handle(std::uint32_t peer, std::span<const std::uint8_t> bytes);
  void serverHandle(std::uint32_t peer, Peer& p);
  void clientHandle();
  void acceptHello(std::uint32_t peer, Peer& p);
  void refuse(std::uint32_t peer, wire::Reason reason, std::string_view text);
  void clientLeft(std::uint32_t peer);
  void connectionLost();
  void teardown();
  void tick();
  /// Queues a variable for the next tick; `origin` is the client whose value it is.
  void markDirty(NetVarBase& v, std::uint64_t origin);
  void clearDirty();
  void dropUnchanged();
  void collectSamples();
  bool encodeVarsFor(bool toServer, std::uint64_t receiver);
  void sendTickTo(std::uint32_t peer, bool vars, std::span<const wire::TransformSample> samples);
  void takeSamples(Peer* from);
  void interpolate();
  void applySpawn(NetworkObject& o, const wire::Spawn& s);
  bool checkEntries(const std::vector<wire::Entry>& entries, std::uint64_t sender,
                    const char*& why);
  void applyEntries(const std::vector<wire::Entry>& entries, std::uint64_t origin, bool notify);
  void takeSample(NetworkObject& o, NetworkTransform& t, Vec3 pos, Quat rot);
  /// The manager's player template for a connecting client; a failure is logged.
  void spawnPlayerObject(std::uint64_t clientId);
  void registerSpawned(NetworkObject& o);
  void unregister(NetworkObject& o);
  void encodeSpawn(NetworkObject& o, std::uint64_t receiver, wire::Writer& out);
  void broadcastSpawn(NetworkObject& o);
  /// `poseBytes`: how much of an update message its transform samples take.
  void sendToPeer(std::uint32_t peer, wire::Channel ch, const wire::Writer& w,
                  std::size_t poseBytes = 0);
  void warnPeer(Peer* p, const std::string& text);
  static std::string clientName(std::uint64_t id);
  /// Raises a manager event, guarded like any callback.
  template <class F>
  void raise(F&& f) {
    if (NetworkManager* m = manager_.get()) world_.guarded("network event", m, [&] { f(*m); });
  }
  bool readable(const NetVarBase& v, const NetworkObject& o, std::uint64_t receiver) const {
    return v.readPermission() == NetRead::Everyone || receiver == o.ownerClientId();
  }

  World& world_;
  int listener_ = 0;
  Role role_ = Role::None;
  std::unique_ptr<net::Transport> transport_;
  Ref<NetworkManager> manager_;
  std::shared_ptr<detail::TickHub> ticks_;
  bool connected_ = false;
  bool welcomed_ = false;
  std::uint64_t localClientId_ = 0;
  std::uint64_t nextClientId_ = 1;
  std::uint32_t nextNetId_ = 1;
  int tickRate_ = 30;
  std::size_t maxConnections_ = 0;
  double tickAcc_ = 0;
  std::string disconnectReason_;
  int clientWarnings_ = 0;
  SentMessages sentMessages_;

  std::vector<Peer> peers_;  // by transport peer (server), or the one server peer (client)
  std::unordered_map<std::uint64_t, std::uint32_t> peerOfClient_;
  std::unordered_map<std::uint32_t, NetworkObject*> byNetId_;
  std::vector<NetworkObject*> spawned_;  // spawn order: the late joiner's snapshot order
  std::vector<NetworkObject*> sceneObjects_;
  std::unordered_map<std::uint64_t, Ref<NetworkObject>> playerObjects_;
  std::vector<Dirty> dirty_;

  const wire::Spawn* pendingRemote_ = nullptr;
  NetworkObject* pendingRemoteMade_ = nullptr;  // what the pending remote spawn made
  LocalSpawn* pendingLocal_ = nullptr;

  // Reused from tick to tick.
  wire::Message msg_;
  wire::Writer out_;
  wire::SpawnBuilder spawnBuilder_;
  wire::VarsBuilder varsBuilder_;
  std::vector<wire::TransformSample> samples_;  // this tick's: own ones first, then relayed
  std::size_t ownSamples_ = 0;
  std::vector<wire::TransformSample> relay_;
};

}  // namespace motorua
