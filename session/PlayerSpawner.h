#pragma once
// The per-client player object: on its owner's device it asks the server for the bike chosen in
// the menu, and the server spawns that bike at a spawn point as the client's player object.

#include <cstdint>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/Random.h"
#include "platform/core/World.h"
#include "platform/net/NetworkBehaviour.h"

namespace motorua {

/// The scene's spawn points, shared by every spawner of a World (and the respawn option).
struct SpawnPoints : WorldSystem {
  explicit SpawnPoints(World&) {}
  std::vector<Ref<GameObject>> points;  // active objects tagged "Spawner", in lookup order
  static std::vector<Ref<GameObject>>& of(World& world) {
    return world.systemOrAdd<SpawnPoints>().points;
  }
};

/// The spawn draw's own random numbers, seeded from the World's seed: drawing them never shifts
/// the World's other draws (the first delivery job of a run, say).
struct SpawnRandom : WorldSystem {
  explicit SpawnRandom(World& world) : numbers(world) {
    numbers.seed(Random::of(world).seedValue() ^ 0x5370617761ull);
  }
  Random numbers;
  static Random& of(World& world) { return world.systemOrAdd<SpawnRandom>().numbers; }
};

class PlayerSpawner : public NetworkBehaviour {
 public:
  std::vector<TemplateRef> prefabs;  // player bike templates, indexed by bike number

  ServerCall<std::uint64_t, int, int> SpawnPlayerServerRpc{this, "SpawnPlayerServerRpc",
                                                           &PlayerSpawner::spawnOnServer};

  void reflect(Reflector& r) override { r.field("prefabs", prefabs); }
  void onCreate() override;

  /// The spawn point index that client `player` asks for among `count` points.
  static int drawSpawnPoint(World& world, int count, std::uint64_t player);

 private:
  void spawnOnServer(const CallContext& ctx, std::uint64_t playerId, int motoID, int spawner);
  bool spawned_ = false;  // server side: this client's bike exists
};

}  // namespace motorua
