// A full room through the relay: a host and 7 clients, each a game device in this process on
// the test track, joined through the real motorua-services and riding, paced to the wall clock
// at 60 frames a second. Measured: the bytes each player's transport sends and receives per
// second while all eight ride (the relay's DTLS framing comes on top), and the time from a
// client's join to its own bike riding on its device. A client's upload is split by what it
// carried: its messages (poses, variables, calls), their command headers, the transport's
// datagram headers, acknowledgements, pings and resends, and what the relay tunnel made of it.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/net/NetworkManager.h"
#include "platform/net/NetworkSystem.h"
#include "platform/services/OnlineServices.h"
#include "session/RoomConnection.h"
#include "session/tests/SessionContent.h"
#include "testkit/ServicesProcess.h"

namespace motorua {
namespace {

using Clock = std::chrono::steady_clock;
using motorua::test::ScratchDir;
using motorua::test::ServicesProcess;

constexpr int kPlayers = 8;
constexpr double kFrame = 1.0 / 60;
constexpr double kWarmUp = 2, kMeasured = 10;  // s of riding

struct Room {
  ScratchDir dir{"motorua-room-bench"};
  std::unique_ptr<ServicesProcess> server;
  test::ContentDir content;
  std::vector<std::unique_ptr<test::GameDevice>> devices;
  Clock::time_point next = Clock::now();

  Room() {
    server = std::make_unique<ServicesProcess>(MOTORUA_SERVICES_BINARY, dir.path.string());
    if (!server->started()) throw std::runtime_error("no services: " + server->firstLine());
    test::writeSessionContent(content);
  }
  ~Room() {
    for (auto& d : devices)
      if (auto* r = d->world->findObjectOfType<RoomConnection>(true)) d->world->destroy(*r);
    for (int i = 0; i < 300; ++i) frame();
    devices.clear();
  }

  test::GameDevice& add(int mode, const std::string& roomId) {
    ServicesSettings settings;
    settings.servicesUrl = server->baseUrl();
    test::DeviceSetup s = test::sessionSetup(content, [=](World& w) {
      w.prefs().setInt("Mode", mode);
      w.prefs().setString("LobbyName", "Sala8");
      w.prefs().setInt("LobbyMaxPlayers", kPlayers);
      w.prefs().setString("ID", roomId);
      w.addSystem<OnlineServices>(w).useSettings(settings);
    });
    devices.push_back(std::make_unique<test::GameDevice>(s));
    test::GameDevice& d = *devices.back();
    d.manager->gameObject().setTag("MultiplayerObj");
    if (mode == 1) {
      // Signed in first, as the start-up scene does before the menu.
      OnlineServices& svc = *d.world->system<OnlineServices>();
      (void)svc.initialize();
      Task<void> in = svc.signInAnonymously();
      frameUntil([&] { return in.done(); }, 20);
    }
    d.world->createObject("RoomConnection").addComponent<RoomConnection>();
    return d;
  }

  /// One frame of every device, no sooner than its time on the wall clock.
  void frame() {
    std::this_thread::sleep_until(next);
    next = std::max(
        next + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(kFrame)),
        Clock::now() - std::chrono::milliseconds(100));
    for (auto& d : devices) d->world->frame(kFrame);
  }
  bool frameUntil(const std::function<bool()>& done, double seconds) {
    auto end = Clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
      if (Clock::now() > end) return false;
      frame();
    }
    return true;
  }
  static MotoController* ownBike(test::GameDevice& d) {
    NetworkManager* m = NetworkManager::of(*d.world);
    return m ? d.bikeOwnedBy(m->localClientId()) : nullptr;
  }
  /// Every bike rides at about 8 m/s, throttle and brake by turns.
  void ride() {
    for (auto& d : devices)
      if (MotoController* m = ownBike(*d)) test::setInput(*m, {m->GetSpeed() < 8 ? 1.0f : -0.3f});
    frame();
  }
};

/// What one device's session and transport have sent so far, each figure a counter.
struct Sent {
  enum {
    kUp,
    kDown,
    kPoses,
    kVars,
    kCalls,
    kFraming,
    kHeaders,
    kAcks,
    kPings,
    kResent,
    kOther,
    kDatagrams,
    kTunnel,
    kTunnelDatagrams,
    kFigures
  };
  static constexpr const char* kNames[kFigures] = {
      "up B/s",         "down B/s",       "up poses B/s",  "up vars B/s",          "up calls B/s",
      "up framing B/s", "up headers B/s", "up acks B/s",   "up pings B/s",         "up resent B/s",
      "up other B/s",   "up datagrams/s", "up tunnel B/s", "up tunnel datagrams/s"};
  std::uint64_t v[kFigures] = {};

  static Sent of(const NetworkSystem& net) {
    Sent s;
    const NetworkSystem::SentMessages& m = net.sentMessages();
    net::SentTraffic t = net.sentTraffic();
    s.v[kUp] = net.bytesSent();
    s.v[kDown] = net.bytesReceived();
    s.v[kPoses] = m.poses;
    s.v[kVars] = m.vars;
    s.v[kCalls] = m.calls;
    // The messages' own command headers: what reliable and unreliable sends held beyond them.
    std::uint64_t messages = m.poses + m.vars + m.calls + m.objects + m.session;
    std::uint64_t commands = t.reliable + t.unreliable;
    s.v[kFraming] = commands > messages ? commands - messages : 0;
    s.v[kHeaders] = t.headers;
    s.v[kAcks] = t.acks;
    s.v[kPings] = t.pings;
    s.v[kResent] = t.resent;
    s.v[kOther] = t.other;
    s.v[kDatagrams] = t.datagrams;
    s.v[kTunnel] = t.tunnel;
    s.v[kTunnelDatagrams] = t.tunnelDatagrams;
    return s;
  }
  Sent operator-(const Sent& o) const {
    Sent d;
    for (std::size_t k = 0; k < kFigures; ++k) d.v[k] = v[k] - o.v[k];
    return d;
  }
};

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

void BM_EightRidingBikesThroughTheRelay(benchmark::State& state) {
  for (auto _ : state) {
    Room room;
    test::GameDevice& host = room.add(0, "");
    if (!room.frameUntil(
            [&] {
              auto* r = host.world->findObjectOfType<RoomConnection>(true);
              auto* m = NetworkManager::of(*host.world);
              return r && !r->lobby.id.empty() && m && m->isHost();
            },
            20)) {
      state.SkipWithError(
          ("the host did not start: " + host.world->prefs().getString("error", "")).c_str());
      return;
    }
    std::string id = host.world->findObjectOfType<RoomConnection>(true)->lobby.id;
    std::vector<double> joins;
    for (int i = 1; i < kPlayers; ++i) {
      test::GameDevice& c = room.add(1, id);
      auto pressed = Clock::now();
      if (!room.frameUntil([&] { return Room::ownBike(c) != nullptr; }, 20)) {
        state.SkipWithError(("client " + std::to_string(i) +
                             " did not ride: " + c.world->prefs().getString("error", ""))
                                .c_str());
        return;
      }
      joins.push_back(std::chrono::duration<double>(Clock::now() - pressed).count());
    }
    if (!room.frameUntil(
            [&] {
              for (auto& d : room.devices)
                if (d->bikes().size() != kPlayers) return false;
              return true;
            },
            20)) {
      state.SkipWithError("not every device saw the eight bikes");
      return;
    }
    for (int f = 0; f < kWarmUp / kFrame; ++f) room.ride();
    std::vector<Sent> before;
    for (auto& d : room.devices) before.push_back(Sent::of(*d->world->system<NetworkSystem>()));
    auto start = Clock::now();
    for (int f = 0; f < kMeasured / kFrame; ++f) room.ride();
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    // Each figure is the median over the clients, per second.
    std::vector<std::vector<double>> up(Sent::kFigures);
    for (size_t i = 1; i < room.devices.size(); ++i) {
      Sent d = Sent::of(*room.devices[i]->world->system<NetworkSystem>()) - before[i];
      for (std::size_t k = 0; k < Sent::kFigures; ++k) up[k].push_back(double(d.v[k]) / seconds);
    }
    for (std::size_t k = 0; k < Sent::kFigures; ++k)
      state.counters[std::string("client ") + Sent::kNames[k]] = median(up[k]);
    Sent hostSent = Sent::of(*host.world->system<NetworkSystem>()) - before[0];
    state.counters["host up B/s"] = double(hostSent.v[Sent::kUp]) / seconds;
    state.counters["host down B/s"] = double(hostSent.v[Sent::kDown]) / seconds;
    state.counters["join to riding s"] = median(joins);
    state.counters["bikes seen"] = double(room.devices.back()->bikes().size());
    for (auto& d : room.devices)
      if (!d->world->prefs().getString("error", "").empty())
        state.SkipWithError(
            ("a player left the room: " + d->world->prefs().getString("error", "")).c_str());
  }
}
BENCHMARK(BM_EightRidingBikesThroughTheRelay)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
}  // namespace motorua

BENCHMARK_MAIN();
