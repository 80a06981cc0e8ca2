// Feeds arbitrary packets to the wire decoder. Whatever it accepts must encode back to a packet
// that decodes to the same values, for every kind of message; and whatever it accepts is then
// handled by a hosting World running the game's own player bike, as from a client that said
// hello: nothing it sends may crash the host.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <vector>

#include "platform/core/World.h"
#include "platform/net/NetworkManager.h"
#include "platform/net/NetworkSystem.h"
#include "platform/net/Transport.h"
#include "platform/net/Wire.h"
#include "registry/GameTypes.h"

using namespace motorua;
using namespace motorua::wire;

namespace {

bool sameValue(const Value& a, const Value& b) {
  return a.kind == b.kind && a.b == b.b && a.i == b.i && a.u == b.u && a.text == b.text &&
         std::memcmp(a.f, b.f, sizeof a.f) == 0;
}

void check(bool ok) {
  if (!ok) std::abort();
}

// A decoded position is exact in either form (fixed-point steps are floats), so it survives
// being encoded again bit for bit.
void checkSamples(const Message& a, const Message& b) {
  check(b.samples.size() == a.samples.size());
  for (std::size_t i = 0; i < a.samples.size(); ++i)
    check(b.samples[i].netId == a.samples[i].netId && b.samples[i].seq == a.samples[i].seq &&
          std::memcmp(&b.samples[i].position, &a.samples[i].position,
                      sizeof(a.samples[i].position)) == 0);
}

bool sameArgs(const std::vector<Value>& a, const std::vector<Value>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (!sameValue(a[i], b[i])) return false;
  return true;
}

// A transport fed from memory: one client, peer 0, whose events the harness queues.
class FedTransport final : public net::Transport {
 public:
  void push(net::TransportEvent::Kind kind, std::uint32_t data,
            std::span<const std::uint8_t> bytes = {}) {
    queue_.push_back({kind, data, {bytes.begin(), bytes.end()}});
  }
  std::uint16_t boundPort() const override { return 0; }
  bool poll(net::TransportEvent& out) override {
    if (queue_.empty()) return false;
    current_ = std::move(queue_.front());
    queue_.pop_front();
    out = {};
    out.kind = current_.kind;
    out.peer = 0;
    out.channel = std::uint8_t(Channel::Reliable);
    out.data = current_.data;
    out.bytes = current_.bytes;
    return true;
  }
  void send(std::uint32_t, std::uint8_t, std::span<const std::uint8_t> bytes, bool) override {
    sent_ += bytes.size();
  }
  void disconnect(std::uint32_t, std::uint32_t, bool) override {}
  void flush() override {}
  std::uint64_t bytesSent() const override { return sent_; }
  std::uint64_t bytesReceived() const override { return 0; }

 private:
  struct Pending {
    net::TransportEvent::Kind kind;
    std::uint32_t data;
    std::vector<std::uint8_t> bytes;
  };
  std::deque<Pending> queue_;
  Pending current_{};
  std::uint64_t sent_ = 0;
};

// A host with the game's player bike, a client (id 1, its own bike spawned) that said hello,
// and then the packet from that client.
void hostHandles(std::span<const std::uint8_t> packet) {
  WorldOptions o;
  o.frameDelta = World::kPhysicsStep;
  World world(o);
  registerGameTypes(world.types());
  auto& manager = world.createObject("NetworkManager").addComponent<NetworkManager>();
  manager.playerPrefab = TemplateRef{"PlayerMoto"};
  auto transport = std::make_unique<FedTransport>();
  FedTransport& fed = *transport;
  using Kind = net::TransportEvent::Kind;
  fed.push(Kind::Connect, kWireVersion);
  Writer hello;
  encodeHello(hello, world.app().version());
  fed.push(Kind::Receive, 0, hello.bytes());
  check(world.systemOrAdd<NetworkSystem>()
            .start(NetworkSystem::Role::Host, manager, std::move(transport))
            .ok());
  world.frame();
  check(manager.connectedClientCount() == 2);  // the host's own player and the client
  fed.push(Kind::Receive, 0, packet);
  for (int i = 0; i < 2; ++i) world.frame();
  fed.push(Kind::Disconnect, 0);
  world.frame();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Message m, again;
  static Writer w;
  if (!m.decode({data, size})) return 0;
  w.clear();
  switch (m.type) {
    case MsgType::Vars:
    case MsgType::Update: {
      VarsBuilder b;
      b.begin();
      for (auto& e : m.entries)
        b.entry(e.netId, e.behaviour, e.var, e.value.kind).value(e.value.kind, e.value);
      b.finish(w, m.samples);
      check(again.decode(w.bytes()).ok());
      check(again.type == m.type);
      checkSamples(m, again);
      check(again.entries.size() == m.entries.size());
      for (std::size_t i = 0; i < m.entries.size(); ++i) {
        check(again.entries[i].netId == m.entries[i].netId);
        check(again.entries[i].behaviour == m.entries[i].behaviour);
        check(again.entries[i].var == m.entries[i].var);
        check(sameValue(again.entries[i].value, m.entries[i].value));
      }
      break;
    }
    case MsgType::Spawn: {
      SpawnBuilder b;
      b.begin(m.spawn);
      for (auto& e : m.spawn.values)
        b.value(e.behaviour, e.var, e.value.kind).value(e.value.kind, e.value);
      b.finish(w);
      check(again.decode(w.bytes()).ok());
      check(again.spawn.netId == m.spawn.netId && again.spawn.owner == m.spawn.owner);
      check(again.spawn.templateId == m.spawn.templateId && again.spawn.sceneId == m.spawn.sceneId);
      check(again.spawn.playerObject == m.spawn.playerObject &&
            again.spawn.sceneObject == m.spawn.sceneObject &&
            again.spawn.destroyWithScene == m.spawn.destroyWithScene);
      check(std::memcmp(&again.spawn.position, &m.spawn.position, sizeof m.spawn.position) == 0);
      // A rotation is normalised as it is read, so a second reading may move its last bit.
      check(std::fabs(dot(again.spawn.rotation, m.spawn.rotation)) > 1 - 1e-5f);
      check(again.spawn.values.size() == m.spawn.values.size());
      for (std::size_t i = 0; i < m.spawn.values.size(); ++i)
        check(sameValue(again.spawn.values[i].value, m.spawn.values[i].value));
      break;
    }
    case MsgType::Transforms:
      encodeTransforms(w, m.samples);
      check(again.decode(w.bytes()).ok());
      checkSamples(m, again);
      break;
    case MsgType::Hello:
      // A hello always says this build's wire version; the game version travels as it came.
      encodeHello(w, m.hello.gameVersion);
      check(again.decode(w.bytes()).ok());
      check(again.type == MsgType::Hello && again.hello.wireVersion == kWireVersion);
      check(again.hello.gameVersion == m.hello.gameVersion);
      break;
    case MsgType::Welcome:
      encodeWelcome(w, m.welcome.clientId, m.welcome.tickRate);
      check(again.decode(w.bytes()).ok());
      check(again.type == MsgType::Welcome && again.welcome.clientId == m.welcome.clientId &&
            again.welcome.tickRate == m.welcome.tickRate);
      break;
    case MsgType::Refuse:
      encodeRefuse(w, m.refuse.reason, m.refuse.text);
      check(again.decode(w.bytes()).ok());
      check(again.type == MsgType::Refuse && again.refuse.reason == m.refuse.reason &&
            again.refuse.text == m.refuse.text);
      break;
    case MsgType::Ready:
      encodeReady(w);
      check(again.decode(w.bytes()).ok());
      check(again.type == MsgType::Ready);
      break;
    case MsgType::Despawn:
      encodeDespawn(w, m.despawnId);
      check(again.decode(w.bytes()).ok());
      check(again.type == MsgType::Despawn && again.despawnId == m.despawnId);
      break;
    case MsgType::ServerCall: {
      const Call& c = m.call;
      encodeCallHeader(w, c.netId, c.behaviour, c.call, std::uint32_t(c.args.size()));
      for (const Value& v : c.args) {
        w.u8(std::uint8_t(v.kind));
        w.value(v.kind, v);
      }
      check(again.decode(w.bytes()).ok());
      check(again.type == MsgType::ServerCall && again.call.netId == c.netId &&
            again.call.behaviour == c.behaviour && again.call.call == c.call);
      check(sameArgs(again.call.args, c.args));
      break;
    }
  }
  hostHandles({data, size});
  return 0;
}
