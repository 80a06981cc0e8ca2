// The spawner with a host and a client: each player's chosen bike at a spawn point, owned by
// that player, and a spawn call that names only its sender, once, within range.

#include <gtest/gtest.h>

#include <vector>

#include "platform/core/Random.h"
#include "platform/net/NetworkObject.h"
#include "session/PlayerSpawner.h"
#include "session/tests/SessionContent.h"

namespace motorua {
namespace {

TEST(SpawnPointDraw, NeverTheLastOfSeveral) {
  struct Case {
    int count;
    int lowest, highest;  // the draw at the bottom and at the top of its range
  } cases[] = {{1, 0, 0}, {2, 0, 0}, {3, 0, 1}, {5, 0, 3}};
  for (const Case& c : cases) {
    World w;
    SpawnRandom::of(w).queue({0.0, 1.0});
    EXPECT_EQ(PlayerSpawner::drawSpawnPoint(w, c.count, 0), c.lowest) << c.count;
    EXPECT_EQ(PlayerSpawner::drawSpawnPoint(w, c.count, 0), c.highest) << c.count;
    for (std::uint64_t player = 0; player < 200; ++player) {
      int d = PlayerSpawner::drawSpawnPoint(w, c.count, player);
      EXPECT_TRUE(d >= c.lowest && d <= c.highest) << c.count << ": " << d;
    }
  }
}

TEST(SpawnPointDraw, PlayersOnDevicesSeededAlikeStartApartAndOtherDrawsStayPut) {
  // Every headless device has the same seed: the host and its first clients still take
  // different points, and drawing spawn points leaves the World's own numbers as they were.
  std::vector<int> drawn;
  for (std::uint64_t player = 0; player < 3; ++player) {
    World w;
    drawn.push_back(PlayerSpawner::drawSpawnPoint(w, 4, player));
    World untouched;
    EXPECT_EQ(Random::of(w).range(0, 1 << 30), Random::of(untouched).range(0, 1 << 30));
  }
  EXPECT_NE(drawn[0], drawn[1]);
  EXPECT_NE(drawn[1], drawn[2]);
  EXPECT_NE(drawn[0], drawn[2]);
}

class Spawner : public test::BikeSession {
 protected:
  test::ContentDir dir;
  Spawner() {
    test::writeSessionContent(dir);
    session.setup = test::sessionSetup(dir);
  }
  ~Spawner() override { session.devices.clear(); }

  /// The host (no bike chosen) and a client that chose bike 1 and takes the second point.
  void start() {
    host = &session.startHost(
        test::sessionSetup(dir, [](World& w) { SpawnRandom::of(w).queue({0.0}); }));
    client = &session.addClient(test::sessionSetup(dir, [](World& w) {
      w.prefs().setInt("IdBike", 1);
      SpawnRandom::of(w).queue({0.0});  // its id turns it on to the second point
    }));
    ASSERT_TRUE(pumpUntil([&] { return bikesOn(*host) == 2 && bikesOn(*client) == 2; }));
  }
  static int bikesOn(test::GameDevice& d) { return static_cast<int>(d.bikes().size()); }
  static PlayerSpawner& spawnerOf(test::GameDevice& d, std::uint64_t client) {
    NetworkObject* o = d.playerOf(client);
    // Once the bike exists it is the player object; the spawner is the other object owned.
    for (auto* s : d.all<PlayerSpawner>())
      if (s->ownerClientId() == client && !s->isDestroyed()) return *s;
    throw test::KitError("no spawner for client " + std::to_string(client) +
                         (o ? "" : " (no player object)"));
  }
};

TEST_F(Spawner, EachPlayerRidesTheBikeTheyChoseAtASpawnPointOwnedByThem) {
  start();
  struct Expect {
    std::uint64_t player;
    const char* templ;
    Vec3 at;
  } expected[] = {{0, "Moto", test::kSpawnPoints[0]}, {1, "PlayerMoto", test::kSpawnPoints[1]}};
  for (test::GameDevice* d : {host, client}) {
    for (const Expect& e : expected) {
      MotoController* m = d->bikeOwnedBy(e.player);
      ASSERT_NE(m, nullptr) << e.player;
      NetworkObject* no = m->gameObject().getComponent<NetworkObject>();
      EXPECT_EQ(no->templateId(), e.templ) << e.player;
      EXPECT_TRUE(no->isPlayerObject());
      EXPECT_EQ(no->isOwner(), d == (e.player == 0 ? host : client));
      EXPECT_EQ(m->gameObject().tag(), "Moto");
      EXPECT_LT(distance(m->transform().position(), e.at), 0.5f) << e.player;
    }
  }
  // Every device refreshed its spawn points.
  EXPECT_EQ(SpawnPoints::of(*client->world).size(), 3u);
}

TEST_F(Spawner, RefusesCallsNotFromTheOwnerOrOutOfRangeAndASecondBike) {
  start();
  // A copy on another device may not call at all.
  EXPECT_FALSE(spawnerOf(*client, 0).SpawnPlayerServerRpc(std::uint64_t(1), 0, 0).ok());
  // The owner's own calls reach the server, which refuses each of these.
  PlayerSpawner& own = spawnerOf(*client, 1);
  struct Call {
    std::uint64_t player;
    int moto, spawner;
    const char* why;
  } calls[] = {{0, 0, 0, "names another client"}, {1, 2, 0, "no bike 2"},
               {1, -1, 0, "no bike -1"},          {1, 0, 3, "no spawn point 3"},
               {1, 0, -1, "no spawn point -1"},   {1, 0, 0, "has its bike"}};
  for (const Call& c : calls) {
    ASSERT_TRUE(own.SpawnPlayerServerRpc(c.player, c.moto, c.spawner).ok());
    settle();
    bool logged = false;
    for (auto& e : host->world->log().entries()) logged |= e.text.find(c.why) != std::string::npos;
    EXPECT_TRUE(logged) << c.why;
  }
  EXPECT_EQ(bikesOn(*host), 2);
  EXPECT_EQ(bikesOn(*client), 2);
  EXPECT_EQ(host->bikeOwnedBy(0)->gameObject().getComponent<NetworkObject>()->ownerClientId(), 0u);
}

}  // namespace
}  // namespace motorua
