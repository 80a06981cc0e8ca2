// What one riding bike costs: bytes per second up from its owner and down to each remote copy
// (transform plus five replicated floats changing every tick), and the encode plus decode time
// of the per-tick messages (a pose alone, values alone, and both in one update).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <thread>

#include "platform/core/TypeRegistry.h"
#include "platform/core/World.h"
#include "platform/net/NetworkBehaviour.h"
#include "platform/net/NetworkManager.h"
#include "platform/net/NetworkObject.h"
#include "platform/net/NetworkSystem.h"
#include "platform/net/Wire.h"
#include "testkit/Content.h"
#include "testkit/Session.h"

namespace motorua {
namespace {

/// Five floats that change at every tick on the owner, as a riding bike's do.
class RideProbe : public NetworkBehaviour {
 public:
  NetVar<float> lean{this}, throttle{this}, speed{this}, fork{this}, swingArm{this};
  TickSubscription tick;
  void onStart() override {
    if (!isOwner()) return;
    tick = subscribeNetworkTick(*this, [this] {
      float t = float(world().time());
      lean.set(std::sin(t));
      throttle.set(0.5f + 0.5f * std::cos(t * 1.3f));
      speed.set(20.f + std::sin(t * 0.7f));
      fork.set(0.05f + 0.01f * std::sin(t * 9.f));
      swingArm.set(10.f + std::cos(t * 7.f));
    });
  }
};

NetworkSystem& net(test::Device& d) {
  return *d.world->system<NetworkSystem>();
}

void BM_RidingBikeTraffic(benchmark::State& state) {
  test::ContentDir dir;
  dir.write("templates/bike.json", R"({"name": "Bike", "components": [
      {"type": "NetworkObject"}, {"type": "NetworkTransform"}, {"type": "RideProbe"}]})");
  const double seconds = 3.0;
  for (auto _ : state) try {
      test::Session session;
      session.setup.contentRoot = dir.path();
      session.setup.types = [](TypeRegistry& types) {
        registerNetTypes(types);
        types.add<RideProbe>("RideProbe");
      };
      session.startHost();
      test::Device& owner = session.addClient();
      test::Device& watcher = session.addClient();
      GameObject& sent = test::spawnOn(session.host(), "bike", owner.manager->localClientId());
      std::uint32_t id = sent.getComponent<NetworkObject>()->networkId();
      GameObject* bike = nullptr;
      session.pumpUntil([&] {
        NetworkObject* o = owner.byId(id);
        bike = o ? &o->gameObject() : nullptr;
        return bike != nullptr;
      });
      if (!bike) return state.SkipWithError("the bike never arrived");
      std::uint64_t up0 = net(owner).bytesSent(), down0 = net(watcher).bytesReceived();
      // Paced to real time, so the transport's own pings and acks count as they would.
      auto next = std::chrono::steady_clock::now();
      const int frames = int(seconds * 60);
      for (int f = 0; f < frames; ++f) {
        double t = owner.world->time();
        bike->transform().setPositionAndRotation(
            {float(40 * std::cos(t * 0.5)), 0.3f, float(40 * std::sin(t * 0.5))},
            Quat::euler(float(3 * std::sin(t)), float(-t * 28.6), float(10 * std::sin(t * 2))));
        session.pump();
        next += std::chrono::microseconds(16667);
        std::this_thread::sleep_until(next);
      }
      state.counters["up_bytes_per_s"] = double(net(owner).bytesSent() - up0) / seconds;
      state.counters["down_bytes_per_s"] = double(net(watcher).bytesReceived() - down0) / seconds;
      // UDP and IPv4 headers (28 bytes) per datagram are not in the transport's counts.
    } catch (const test::KitError& e) {
      return state.SkipWithError(e.what());
    }
}
BENCHMARK(BM_RidingBikeTraffic)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_TransformMessageEncodeDecode(benchmark::State& state) {
  wire::Writer w;
  wire::Message m;
  wire::TransformSample s{7, {12.5f, 0.3f, -40.f}, Quat::euler(3, 120, 10)};
  int n = 0;
  for (auto _ : state) {
    w.clear();
    s.position.x = 12.5f + 0.01f * float(++n % 1000);  // a bike stays on its track
    wire::encodeTransforms(w, std::span(&s, 1));
    bool decoded = m.decode(w.bytes()).ok();
    benchmark::DoNotOptimize(decoded);
    benchmark::DoNotOptimize(m.samples.data());
  }
  state.counters["bytes"] = double(w.size());
}
BENCHMARK(BM_TransformMessageEncodeDecode);

void BM_VarsMessageEncodeDecode(benchmark::State& state) {
  wire::Writer w;
  wire::VarsBuilder b;
  wire::Message m;
  float v = 0;
  for (auto _ : state) {
    b.begin();
    for (std::uint32_t i = 0; i < 5; ++i) b.entry(7, 0, i, wire::Kind::Float).put(v + float(i));
    w.clear();
    b.finish(w);
    v += 0.01f;
    bool decoded = m.decode(w.bytes()).ok();
    benchmark::DoNotOptimize(decoded);
    benchmark::DoNotOptimize(m.entries.data());
  }
  state.counters["bytes"] = double(w.size());
}
BENCHMARK(BM_VarsMessageEncodeDecode);

// A riding tick's one message: the pose inside the reliable update with the five floats.
void BM_UpdateMessageEncodeDecode(benchmark::State& state) {
  wire::Writer w;
  wire::VarsBuilder b;
  wire::Message m;
  wire::TransformSample s{7, {12.5f, 0.3f, -40.f}, Quat::euler(3, 120, 10), 0};
  float v = 0;
  int n = 0;
  for (auto _ : state) {
    b.begin();
    for (std::uint32_t i = 0; i < 5; ++i) b.entry(7, 0, i, wire::Kind::Float).put(v + float(i));
    s.position.x = 12.5f + 0.01f * float(++n % 1000);
    ++s.seq;
    w.clear();
    b.finish(w, std::span(&s, 1));
    v += 0.01f;
    bool decoded = m.decode(w.bytes()).ok();
    benchmark::DoNotOptimize(decoded);
    benchmark::DoNotOptimize(m.entries.data());
  }
  state.counters["bytes"] = double(w.size());
}
BENCHMARK(BM_UpdateMessageEncodeDecode);

}  // namespace
}  // namespace motorua

BENCHMARK_MAIN();
