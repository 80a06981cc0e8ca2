// Server time of one room-list page: a query of 10 over 10,000 listed rooms, as the lobby
// answers it (store walk, public view of each room, signed continuation token, JSON text),
// for the first page and for a page further on.

#include <benchmark/benchmark.h>

#include "server/lobby/Lobby.h"

namespace motorua::server {
namespace {

struct Rooms {
  std::int64_t now = 1'700'000'000'000;
  MemoryRoomStore store;
  Lobby lobby{store, std::string(32, 's'), LobbySettings{}, [this] { return now; }};
  Rooms() {
    for (int i = 0; i < 10'000; ++i) {
      CreateRoomRequest r;
      r.name = "Sala " + std::to_string(i) + "\u200b";
      r.maxPlayers = 2 + i % 7;
      r.data = {{"START_KEY", {"CODE" + std::to_string(i), Visibility::Member}},
                {"VERSION", {"1.0", Visibility::Public}}};
      lobby.create("host" + std::to_string(i), r);
      now += i % 3 == 0;  // some rooms share a millisecond
    }
  }
};

Rooms& rooms() {
  static Rooms r;
  return r;
}

QueryRequest listing() {
  QueryRequest q;
  q.filters = {RoomFilter{FilterField::AvailableSlots, FilterOp::Gt, -1}};
  return q;
}

void BM_LobbyFirstPage(benchmark::State& state) {
  Rooms& r = rooms();
  QueryRequest q = listing();
  for (auto _ : state) {
    std::string body = r.lobby.query(q).dump();
    benchmark::DoNotOptimize(body);
  }
}
BENCHMARK(BM_LobbyFirstPage)->Unit(benchmark::kMicrosecond);

void BM_LobbyPageFurtherOn(benchmark::State& state) {
  Rooms& r = rooms();
  QueryRequest q = listing();
  for (int page = 0; page < 500; ++page)
    q.continuationToken = r.lobby.query(q)["continuationToken"].get<std::string>();
  for (auto _ : state) {
    std::string body = r.lobby.query(q).dump();
    benchmark::DoNotOptimize(body);
  }
}
BENCHMARK(BM_LobbyPageFurtherOn)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace motorua::server

BENCHMARK_MAIN();
