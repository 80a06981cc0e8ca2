// What the relay costs: rooms of 8 players (a host and 7 clients) each sending a 48-byte update
// at 30 Hz through DTLS to the real motorua-services. The host's update goes to each of its
// clients, each client's to the host: 14 forwarded packets per room and tick. The relay's own
// CPU time (user and system, read from /proc) over the run gives forwarded packets per second
// per core, and from it players per core.

#include <benchmark/benchmark.h>
#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/net/Dtls.h"
#include "platform/net/RelayProtocol.h"
#include "server/Crypto.h"
#include "testkit/ServicesProcess.h"

namespace {

namespace fs = std::filesystem;
namespace proto = motorua::net::relay;
using json = nlohmann::json;
using Clock = std::chrono::steady_clock;

constexpr int kPlayersPerRoom = 8;
// 50 rooms of 8 make 400 players, each with its own socket and DTLS link.
constexpr int kRooms = 50;
constexpr double kRate = 30;             // updates per player and second
// The relay's header comes on top of this; sendUpdate adds it.
constexpr std::size_t kUpdateSize = 48;  // bytes of game data per update
constexpr double kSeconds = 3;           // measured per run
// The 14 is 7 packets from the host plus one from each of 7 clients, giving 1.75 per player. It
// does not follow kPlayersPerRoom: another room size n needs 2 * (n - 1) here.
constexpr double kForwardsPerPlayerTick = 14.0 / kPlayersPerRoom;

// The socket is a plain descriptor that Player does not close; Load's destructor does.
struct Player {
  int fd = -1;
  std::unique_ptr<motorua::net::DtlsLink> link;
  bool isHost = false;
  // The host sends one packet per entry, so it sends nothing while this is empty.
  std::vector<std::uint16_t> clients;  // the host's, learned from their first update
  std::uint64_t received = 0;
};

/// CPU seconds (user and system) that process `pid` has used.
double cpuSecondsOf(pid_t pid) {
  std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
  std::string all((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  // The second field is the command name in parentheses, which may itself contain spaces or
  // parentheses. Reading therefore starts after the last one, at field 3.
  std::istringstream rest(all.substr(all.rfind(')') + 2));
  std::string field;
  unsigned long long utime = 0, stime = 0;
  // The counter is the field's number in the stat line: 14 is user time and 15 system time, both
  // in clock ticks. At 100 ticks per second, 250 ticks are 2.5 s.
  for (int i = 3; i <= 15 && rest >> field; ++i) {
    if (i == 14) utime = std::stoull(field);
    if (i == 15) stime = std::stoull(field);
  }
  return double(utime + stime) / double(sysconf(_SC_CLK_TCK));
}

// Owns the services process and all players, and drives every socket from the calling thread. The
// constructor signs the players in and finishes the handshakes, after which run can be called
// repeatedly on the same connections.
class Load {
 public:
  Load() {
    dir_ = fs::temp_directory_path() / ("motorua-relay-bench-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    // Setting up signs in 400 anonymous players in quick succession, so the sign-in limit is
    // raised far above that.
    server_ = std::make_unique<motorua::test::ServicesProcess>(
        MOTORUA_SERVICES_BINARY, dir_.string(),
        std::vector<std::string>{"--sign-ins-per-minute", "100000"});
    if (!server_->started()) throw std::runtime_error("motorua-services did not start");
    http_ = std::make_unique<httplib::Client>("127.0.0.1", server_->httpPort());
    // Must be filled in before the rooms are opened, since addPlayer connects each socket to it.
    relay_.sin_family = AF_INET;
    relay_.sin_port = htons(server_->relayPort());
    relay_.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    for (int r = 0; r < kRooms; ++r) openRoom();
    handshake();
  }
  ~Load() {
    // The process is stopped before its directory is removed, so it is not still using the files.
    for (auto& p : players_) ::close(p.fd);
    server_->stop();
    fs::remove_all(dir_);
  }

  pid_t relayPid() const { return server_->pid(); }

  /// One run: every player sends at 30 Hz for `seconds`; the packets that arrived.
  std::uint64_t run(double seconds) {
    // Drops what the handshake round or an earlier run has counted.
    for (auto& p : players_) p.received = 0;
    auto start = Clock::now();
    auto next = start;
    auto tick =
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1 / kRate));
    while (Clock::now() - start < std::chrono::duration<double>(seconds)) {
      for (auto& p : players_) sendUpdate(p);
      // Advances from the planned time, not from now, so a late round shortens the next wait and
      // the mean rate stays at 30 Hz.
      next += tick;
      while (Clock::now() < next) receiveAll(1);
    }
    // What is still in flight arrives within a few milliseconds.
    for (int i = 0; i < 20; ++i) receiveAll(1);
    std::uint64_t n = 0;
    // Counts packets that reached a player, so one lost on the way does not count as forwarded.
    for (auto& p : players_) n += p.received;
    return n;
  }

 private:
  // An empty token leaves out the Authorization header, as signing in needs. No response or any
  // status but 200 throws, which ends the setup.
  json call(const std::string& path, const std::string& token, const json& body) {
    httplib::Headers h;
    if (!token.empty()) h.emplace("Authorization", "Bearer " + token);
    auto r = http_->Post(path, h, body.dump(), "application/json");
    if (!r || r->status != 200) throw std::runtime_error("call " + path + " failed");
    return json::parse(r->body);
  }
  std::string signIn() { return call("/v1/auth/anonymous", "", json::object())["accessToken"]; }

  // The grant is the reply to an allocation or to a join; both carry the PSK identity and the key.
  void addPlayer(const json& grant, bool isHost) {
    Player p;
    p.isHost = isHost;
    // Non-blocking, because receiveAll reads until nothing is left and would otherwise hang on an
    // empty socket.
    p.fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
    sockaddr_in any{};
    any.sin_family = AF_INET;
    // The port stays 0, so the kernel picks a free one for each player.
    any.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(p.fd, reinterpret_cast<sockaddr*>(&any), sizeof any);
    ::connect(p.fd, reinterpret_cast<sockaddr*>(&relay_), sizeof relay_);
    auto key = motorua::server::base64UrlDecode(grant["key"].get<std::string>());
    if (!key) throw std::runtime_error("bad key");
    p.link = motorua::net::DtlsLink::client(
        grant["pskIdentity"],
        std::span(reinterpret_cast<const std::uint8_t*>(key->data()), key->size()));
    players_.push_back(std::move(p));
  }

  // The host allocates first, then fetches the join code with its own token, and the clients join
  // with that code. The host is not among the connections asked for, hence 7 for a room of 8.
  void openRoom() {
    std::string host = signIn();
    json alloc = call("/v1/relay/allocations", host, {{"maxConnections", kPlayersPerRoom - 1}});
    httplib::Headers h{{"Authorization", "Bearer " + host}};
    auto code = http_->Get(
        "/v1/relay/allocations/" + alloc["allocationId"].get<std::string>() + "/join-code", h);
    if (!code || code->status != 200) throw std::runtime_error("no join code");
    std::string joinCode = json::parse(code->body)["joinCode"];
    addPlayer(alloc, true);
    for (int i = 1; i < kPlayersPerRoom; ++i)
      addPlayer(call("/v1/relay/join", signIn(), {{"joinCode", joinCode}}), false);
  }

  // The link only queues its datagrams, so this has to follow whatever may produce some:
  // receiving, ticking or sending.
  void flush(Player& p) {
    std::array<std::uint8_t, motorua::net::kDtlsMaxDatagram> d;
    while (std::size_t n = p.link->takeDatagram(d)) ::send(p.fd, d.data(), n, 0);
  }

  // Waits up to the timeout for any socket to become readable, then empties those that are.
  void receiveAll(int timeoutMs) {
    std::vector<pollfd> fds;
    fds.reserve(players_.size());
    for (auto& p : players_) fds.push_back({p.fd, POLLIN, 0});
    if (::poll(fds.data(), fds.size(), timeoutMs) <= 0) return;
    std::array<std::uint8_t, motorua::net::kDtlsMaxDatagram> d, m;
    // The poll entries were added in player order, so one index serves both.
    for (std::size_t i = 0; i < players_.size(); ++i) {
      if (!(fds[i].revents & POLLIN)) continue;
      Player& p = players_[i];
      ssize_t n;
      while ((n = ::recv(p.fd, d.data(), d.size(), 0)) > 0) {
        p.link->receive(std::span(d.data(), std::size_t(n)));
        // A datagram may yield no message at all, as during the handshake, so reading goes on
        // until the link returns 0.
        while (std::size_t k = p.link->read(m)) {
          if (k < proto::kHeaderSize || proto::Kind(m[0]) != proto::Kind::Data) continue;
          ++p.received;
          // In a received packet the header names the sender; in a sent one it names the
          // destination. That is why the host can store this number and address its updates with
          // it.
          std::uint16_t from = proto::peerOf(m.data());
          if (p.isHost && std::find(p.clients.begin(), p.clients.end(), from) == p.clients.end())
            p.clients.push_back(from);
        }
      }
      flush(p);
    }
  }

  void handshake() {
    for (auto& p : players_) flush(p);
    auto until = Clock::now() + std::chrono::seconds(20);
    auto all = [&] {
      for (auto& p : players_)
        if (!p.link->connected()) return false;
      return true;
    };
    while (!all()) {
      // The 20 s are for all players together, not for each.
      if (Clock::now() > until) throw std::runtime_error("handshakes did not finish");
      receiveAll(5);
      for (auto& p : players_) {
        p.link->tick();
        flush(p);
      }
    }
    // The hosts learn their clients' peer numbers from a first round.
    for (auto& p : players_)
      if (!p.isHost) sendUpdate(p);
    // Waits at most about 100 ms in total for the hosts to hear from their clients.
    for (int i = 0; i < 50; ++i) receiveAll(2);
  }

  // The relay gets a separate packet for each receiver: a host with 7 clients sends 7, a client
  // sends one to the host. Only the header is rewritten between the host's sends.
  void sendUpdate(Player& p) {
    std::array<std::uint8_t, proto::kHeaderSize + kUpdateSize> m{};
    std::memset(m.data() + proto::kHeaderSize, 0x5a, kUpdateSize);
    if (p.isHost) {
      for (std::uint16_t c : p.clients) {
        proto::writeHeader(m.data(), proto::Kind::Data, c);
        p.link->send(m);
      }
    } else {
      proto::writeHeader(m.data(), proto::Kind::Data, proto::kHostPeer);
      p.link->send(m);
    }
    flush(p);
  }

  fs::path dir_;
  std::unique_ptr<motorua::test::ServicesProcess> server_;
  std::unique_ptr<httplib::Client> http_;
  sockaddr_in relay_{};
  std::vector<Player> players_;
};

void BM_RelayForwardingPerCore(benchmark::State& state) {
  static Load load;  // one server and its rooms for every repetition
  for (auto _ : state) {
    // Only the relay process is read, so the players' own encryption in this process is left out
    // of the cost.
    double cpu0 = cpuSecondsOf(load.relayPid());
    std::uint64_t forwarded = load.run(kSeconds);
    double cpu = cpuSecondsOf(load.relayPid()) - cpu0;
    // A run too short to register a clock tick would give zero CPU time, hence the guard.
    double perCore = cpu > 0 ? double(forwarded) / cpu : 0;
    state.counters["forwarded_per_s"] = double(forwarded) / kSeconds;
    state.counters["relay_cpu_share"] = cpu / kSeconds;
    state.counters["forwarded_per_cpu_s"] = perCore;
    // A player accounts for 30 * 1.75 = 52.5 forwarded packets per second, so 105,000 packets per
    // CPU second would mean 2,000 players per core.
    state.counters["players_per_core"] = perCore / (kRate * kForwardsPerPlayerTick);
    // 50 * 8 * 52.5 = 21,000 packets per second; a forwarded_per_s below this shows packets lost
    // or sent late.
    state.counters["expected_per_s"] = kRooms * kPlayersPerRoom * kRate * kForwardsPerPlayerTick;
  }
}
// One iteration already lasts over 3 s and sets the counters anew, so the spread comes from the
// five repetitions.
BENCHMARK(BM_RelayForwardingPerCore)
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
