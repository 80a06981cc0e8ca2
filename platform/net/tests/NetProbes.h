#pragma once
// Fixtures for the networking tests: a networked probe component, a content folder with the
// player, bike and game-scene definitions, a hand-made client, and the kit's session of Worlds
// on them.

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/core/TypeRegistry.h"
#include "platform/core/World.h"
#include "platform/net/NetworkBehaviour.h"
#include "platform/net/NetworkManager.h"
#include "platform/net/NetworkObject.h"
#include "platform/net/NetworkTransform.h"
#include "platform/net/Transport.h"
#include "platform/net/Wire.h"
#include "testkit/Content.h"
#include "testkit/Session.h"

namespace motorua::test {

/// Every replicated type, one server call, and a journal of what it saw.
class Probe : public NetworkBehaviour {
 public:
  NetVar<bool> flag{this, false};
  NetVar<int> count{this, 0};
  NetVar<float> speed{this, 0.f};
  NetVar<Vec3> dir{this, Vec3::zero()};
  NetVar<Color> tint{this, Color::white()};
  NetVar<FixedString32> name{this, FixedString32("Guest")};
  NetVar<FixedString512> message{this};
  NetVar<int> secret{this, 0, NetRead::Owner};
  NetVar<int> serverScore{this, 0, NetRead::Everyone, NetWrite::Server};
  NetVar<float> lean{this, 0.f, NetStep{0.05f}};

  struct CallRecord {
    std::uint64_t sender;
    std::uint64_t player;
    int moto, spawner;
  };
  ServerCall<std::uint64_t, int, int> spawnBike{this, "SpawnPlayerServerRpc", &Probe::onSpawnBike};
  std::vector<CallRecord> calls;

  std::vector<std::string> journal;  // "<var> <prev>-><next>"
  bool ownerAtCreate = false;
  bool spawnedAtCreate = false;
  bool drivenAtCreate = false;  // its root marked as driven from another device
  float speedAtCreate = -1;
  std::string nameAtCreate;
  std::size_t notesAtCreate = 99;

  void reflect(Reflector& r) override {
    r.field("speed", speed);
    r.field("name", name);
  }
  void onCreate() override {
    ownerAtCreate = isOwner();
    spawnedAtCreate = isSpawned();
    drivenAtCreate = gameObject().remotelyDriven();
    speedAtCreate = speed.value();
    nameAtCreate = name.value().str();
    notesAtCreate = journal.size();
  }
  Probe() {
    watch(flag, "flag");
    watch(count, "count");
    watch(speed, "speed");
    watch(name, "name");
    watch(serverScore, "serverScore");
    watch(lean, "lean");
  }

 private:
  template <class T>
  static std::string show(const T& v) {
    if constexpr (std::is_same_v<T, FixedString32>)
      return v.str();
    else if constexpr (std::is_same_v<T, bool>)
      return v ? "1" : "0";
    else {
      std::ostringstream s;
      s << v;
      return s.str();
    }
  }
  template <class T>
  void watch(NetVar<T>& v, std::string label) {
    v.onValueChanged.add([this, label](T prev, T next) {
      journal.push_back(label + " " + show(prev) + "->" + show(next));
    });
  }
  void onSpawnBike(const CallContext& c, std::uint64_t player, int moto, int spawner) {
    calls.push_back({c.senderClientId, player, moto, spawner});
  }
};

/// A networked component of its own kind, placed on an inactive child.
class ChildProbe : public NetworkBehaviour {
 public:
  NetVar<int> level{this, 0};
  int notes = 0;
  ChildProbe() {
    level.onValueChanged.add([this](int, int) { ++notes; });
  }
};

inline void writeNetContent(const ContentDir& dir) {
  dir.write("build.json", R"({"scenes": ["loading", "menu", "game"]})");
  dir.write("templates/player.json", R"({
    "name": "Player",
    "components": [{"type": "NetworkObject"}, {"type": "Probe"}],
    "children": [{"name": "Hidden", "active": false, "components": [{"type": "ChildProbe"}]}]
  })");
  dir.write("templates/bike.json", R"({
    "name": "Bike", "tag": "Moto",
    "components": [{"type": "NetworkObject"}, {"type": "NetworkTransform"},
                   {"type": "Probe", "speed": 7.5, "name": "Rider"}]
  })");
  dir.write("templates/plain.json", R"({"name": "Plain", "components": [{"type": "Probe"}]})");
  dir.write("scenes/game.json", R"({"objects": [
    {"name": "Chat", "components": [{"type": "NetworkObject"}, {"type": "Probe"}]},
    {"name": "Panel", "children": [
      {"name": "Board", "components": [{"type": "NetworkObject"}, {"type": "ChildProbe"}]}]}
  ]})");
  dir.write("scenes/menu.json", R"({"objects": [{"name": "Title"}]})");
}

/// Net types, the probes and, with `loadGame`, the "game" scene.
inline DeviceSetup netSetup(const ContentDir& dir, bool loadGame = true) {
  DeviceSetup s;
  s.contentRoot = dir.path();
  s.scene = loadGame ? "game" : "";
  s.types = [](TypeRegistry& types) {
    registerNetTypes(types);
    types.add<Probe>("Probe");
    types.add<ChildProbe>("ChildProbe");
  };
  s.playerTemplate = "player";
  return s;
}

/// A device of the networking tests: the kit's Device on the probes' content.
struct NetDevice : Device {
  NetDevice(const DeviceSetup& s) : Device(s) {}
  NetDevice(const ContentDir& dir, bool loadGame) : Device(netSetup(dir, loadGame)) {}
  Probe* probeOf(NetworkObject* o) const {
    return o ? o->gameObject().getComponent<Probe>() : nullptr;
  }
};

/// A client that speaks the wire format by hand, to send what a well-behaved one never would.
struct RawClient {
  std::unique_ptr<net::Transport> transport;
  bool connected = false, welcomed = false, refused = false;
  std::uint64_t id = 0;
  wire::Message last;
  std::vector<wire::MsgType> received;

  explicit RawClient(int port, std::uint32_t connectData = wire::kWireVersion) {
    auto t = net::Transport::connect("127.0.0.1", std::uint16_t(port), connectData);
    EXPECT_TRUE(t.ok());
    if (t) transport = std::move(t.value());
  }
  void poll(std::string_view gameVersion = MOTORUA_VERSION) {
    net::TransportEvent ev;
    while (transport && transport->poll(ev)) {
      if (ev.kind == net::TransportEvent::Kind::Connect) {
        connected = true;
        wire::Writer w;
        wire::encodeHello(w, gameVersion);
        send(w);
      } else if (ev.kind == net::TransportEvent::Kind::Disconnect) {
        connected = false;
      } else if (last.decode(ev.bytes)) {
        received.push_back(last.type);
        if (last.type == wire::MsgType::Welcome) {
          welcomed = true;
          id = last.welcome.clientId;
        }
        if (last.type == wire::MsgType::Refuse) refused = true;
      }
    }
    if (transport) transport->flush();
  }
  void send(const wire::Writer& w, bool reliable = true) {
    transport->send(0, std::uint8_t(reliable ? wire::Channel::Reliable : wire::Channel::Unreliable),
                    w.bytes(), reliable);
    transport->flush();
  }
};

/// A host and clients in one process over loopback UDP; the host listens on a free port.
class NetSession : public ::testing::Test, protected BasicSession<NetDevice> {
 protected:
  ContentDir dir;
  std::unique_ptr<RawClient> raw;  // polled after every device's frame
  int port = 0;

  NetSession() {
    writeNetContent(dir);
    setup = netSetup(dir);
    afterEachFrame = [this] {
      if (raw) raw->poll();
    };
  }
  NetDevice& startHost(int maxConnections = 8, bool loadGame = true) {
    NetDevice& h = BasicSession::startHost(netSetup(dir, loadGame), maxConnections);
    port = h.port();
    return h;
  }
  /// Starts a client; `waitConnected` pumps until the host has accepted it.
  NetDevice& addClient(bool waitConnected = true, bool loadGame = true) {
    return BasicSession::addClient(netSetup(dir, loadGame), waitConnected);
  }
  NetDevice& startSession(int clients) {
    NetDevice& h = startHost();
    for (int i = 0; i < clients; ++i) addClient();
    return h;
  }
};

}  // namespace motorua::test
