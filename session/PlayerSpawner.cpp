#include "session/PlayerSpawner.h"

#include <string>

#include "platform/core/GameObject.h"
#include "platform/net/NetworkManager.h"
#include "platform/net/NetworkObject.h"

namespace motorua {

void PlayerSpawner::onCreate() {
  auto& points = SpawnPoints::of(world());
  points.clear();
  for (GameObject* g : world().findAllWithTag("Spawner")) points.emplace_back(g);
  if (!isOwner()) return;
  int motoID = world().prefs().getInt("IdBike", 0);
  int spawner = drawSpawnPoint(world(), static_cast<int>(points.size()), ownerClientId());
  if (auto r = SpawnPlayerServerRpc(ownerClientId(), motoID, spawner); !r)
    log().error("PlayerSpawner: the spawn request was not sent: " + r.error());
}

int PlayerSpawner::drawSpawnPoint(World& world, int count, std::uint64_t player) {
  // The last spawn point is never drawn; a single one still gives 0. Devices seeded alike (the
  // headless runs) draw alike, so each client's draw is turned on by its id: still uniform for
  // every player, and such players start apart.
  int usable = count - 1;
  int draw = SpawnRandom::of(world).range(0, usable);
  if (usable <= 1) return draw;
  auto n = static_cast<std::uint64_t>(usable);
  return static_cast<int>((static_cast<std::uint64_t>(draw) + player % n) % n);
}

void PlayerSpawner::spawnOnServer(const CallContext& ctx, std::uint64_t playerId, int motoID,
                                  int spawner) {
  // The call comes from the network: it may name only its sender, once, within range.
  auto refuse = [&](const std::string& why) {
    log().warning("PlayerSpawner: spawn refused for client " + std::to_string(ctx.senderClientId) +
                  ": " + why);
  };
  if (playerId != ctx.senderClientId) return refuse("it names another client");
  if (motoID < 0 || motoID >= static_cast<int>(prefabs.size()))
    return refuse("no bike " + std::to_string(motoID));
  const auto& points = SpawnPoints::of(world());
  if (spawner < 0 || spawner >= static_cast<int>(points.size()) || !points[spawner])
    return refuse("no spawn point " + std::to_string(spawner));
  if (spawned_) return refuse("this client has its bike");
  NetworkManager* manager = NetworkManager::of(world());
  if (!manager) return refuse("no networking manager");
  Transform& at = points[spawner]->transform();
  auto made = manager->spawnTemplate(prefabs[motoID], playerId, at.position(), at.rotation(), true);
  if (!made) return refuse(made.error());
  spawned_ = true;
}

}  // namespace motorua
