// Sessions over loopback: player objects, spawning, late joiners, events and their order.

#include "platform/net/tests/NetProbes.h"

namespace motorua::test {
namespace {

using Events = std::vector<std::string>;

TEST_F(NetSession, EveryClientGetsAPlayerObjectOwnedBeforeCreation) {
  NetDevice& h = startSession(2);
  // Nine lookups have to succeed, three player ids on three devices, before the pointers are used
  // below.
  ASSERT_TRUE(pumpUntil([&] {
    for (auto& d : devices)
      for (std::uint64_t id = 0; id <= 2; ++id)
        if (!d->playerOf(id)) return false;
    return true;
  }));
  for (std::size_t i = 0; i < devices.size(); ++i) {
    NetDevice& d = *devices[i];
    std::uint64_t self = d.manager->localClientId();
    // Ids follow the order of joining: the host is 0 and the clients are 1 and 2, so they match
    // the positions in devices.
    EXPECT_EQ(self, i);
    int localPlayers = 0;
    for (std::uint64_t id = 0; id <= 2; ++id) {
      NetworkObject* p = d.playerOf(id);
      ASSERT_NE(p, nullptr);
      EXPECT_EQ(p->isOwner(), id == self) << "device " << i << " player " << id;
      localPlayers += p->isLocalPlayer() ? 1 : 0;
      Probe* probe = d.probeOf(p);
      ASSERT_NE(probe, nullptr);
      // Ownership and spawn state were known when creation ran, on every device.
      EXPECT_TRUE(probe->spawnedAtCreate);
      EXPECT_EQ(probe->ownerAtCreate, id == self);
      EXPECT_TRUE(p->gameObject().persistent());
    }
    // Each device holds three player objects but may call just one of them its local player.
    EXPECT_EQ(localPlayers, 1);
  }
  // All copies of one player object share its id.
  for (std::uint64_t id = 0; id <= 2; ++id)
    for (auto& d : devices) EXPECT_EQ(d->playerOf(id)->networkId(), h.playerOf(id)->networkId());
  // The host counts as a connected client of its own session.
  EXPECT_EQ(h.manager->connectedClientCount(), 3u);
}

// This test builds a bare World instead of a NetDevice, so nothing but the scene's own manager
// starts the session.
TEST_F(NetSession, ASceneManagerSetToHostOnStartRidesSoloAtOnce) {
  dir.write("scenes/solo.json", R"({"objects": [{"name": "Net", "components": [
    {"type": "NetworkManager", "playerPrefab": "player", "startHostOnStart": true,
     "connectionData": {"address": "127.0.0.1", "port": 0}}]}]})");
  World w(optionsFor(dir));
  // The scene and the player template name their components by type, so the types must be
  // registered before the scene is loaded.
  registerNetTypes(w.types());
  w.types().add<Probe>("Probe");
  w.types().add<ChildProbe>("ChildProbe");
  ASSERT_TRUE(w.loadSceneNow("solo"));
  // One frame has to be enough: there is no remote side to wait for, and the player object is
  // expected right after it.
  w.frame();
  NetworkManager* m = NetworkManager::of(w);
  ASSERT_NE(m, nullptr);
  EXPECT_TRUE(m->isHost());
  // The scene asks for port 0, which lets the system pick a free one; boundPort() gives the port
  // really in use.
  EXPECT_GT(m->boundPort(), 0);
  ASSERT_NE(m->playerObjectOf(0), nullptr);
  EXPECT_TRUE(m->playerObjectOf(0)->isOwner());
}

// The template has a name and no components. The host must still start, with no player object for
// client 0 and an error that names both the client and the template.
TEST_F(NetSession, AHostWhosePlayerTemplateCannotSpawnSaysSo) {
  dir.write("templates/plain.json", R"({"name": "Plain"})");
  dir.write("scenes/solo.json", R"({"objects": [{"name": "Net", "components": [
    {"type": "NetworkManager", "playerPrefab": "plain", "startHostOnStart": true,
     "connectionData": {"address": "127.0.0.1", "port": 0}}]}]})");
  World w(optionsFor(dir));
  registerNetTypes(w.types());
  ASSERT_TRUE(w.loadSceneNow("solo"));
  w.frame();
  EXPECT_TRUE(NetworkManager::of(w)->isHost());
  EXPECT_EQ(NetworkManager::of(w)->playerObjectOf(0), nullptr);
  EXPECT_TRUE(
      w.log().contains("network: the player object of client 0 was not spawned: template "
                       "'plain' has no NetworkObject at its root",
                       LogLevel::Error));
}

// The host spawns a bike that belongs to client 1, then takes it away again, and the three devices
// are compared after each step.
TEST_F(NetSession, SpawnAndDespawnAreSeenEverywhere) {
  NetDevice& h = startSession(2);
  auto made = h.manager->spawnTemplate(TemplateRef{"bike"}, 1, {3, 0, 4}, Quat::identity());
  ASSERT_TRUE(made.ok()) << made.error();
  std::uint32_t id = made.value()->getComponent<NetworkObject>()->networkId();
  ASSERT_TRUE(pumpUntil([&] { return client(1).byId(id) && client(2).byId(id); }));
  for (auto& d : devices) {
    NetworkObject* o = d->byId(id);
    EXPECT_EQ(o->ownerClientId(), 1u);
    EXPECT_EQ(o->gameObject().tag(), "Moto");
    EXPECT_NEAR(o->transform().position().x, 3, 1e-4);
    EXPECT_NEAR(o->transform().position().z, 4, 1e-4);
    // Client 1 alone holds the real one. The host's object is a copy too, although the host
    // created it.
    EXPECT_EQ(o->isRemoteCopy(), d.get() != &client(1));
    // Its bodies are made at creation, so the mark is there before it.
    EXPECT_EQ(d->probeOf(o)->drivenAtCreate, o->isRemoteCopy());
    EXPECT_EQ(o->gameObject().remotelyDriven(), o->isRemoteCopy());
  }
  // Without an argument despawn() also destroys the object, as the counts below show; the next
  // test passes false to keep it.
  ASSERT_TRUE(made.value()->getComponent<NetworkObject>()->despawn().ok());
  ASSERT_TRUE(pumpUntil([&] { return !h.byId(id) && !client(1).byId(id) && !client(2).byId(id); }));
  // An id that no longer resolves proves only that the network forgot the object. Counting by tag
  // shows that it has left the World as well.
  EXPECT_EQ(client(1).countAlive("Moto"), 0u);
  EXPECT_EQ(client(2).countAlive("Moto"), 0u);
}

TEST_F(NetSession, ACopyIsDrivenFromAfarUntilItStopsBeingACopy) {
  NetDevice& h = startSession(1);
  auto driven = [](NetworkObject* o) { return o && o->gameObject().remotelyDriven(); };
  // Found by name instead of network id, because the test also needs the object after the session,
  // when it is no longer spawned.
  auto chat = [](NetDevice& d) { return d.world->find("Chat")->getComponent<NetworkObject>(); };
  ASSERT_TRUE(pumpUntil([&] { return chat(client(1))->isSpawned() && h.playerOf(1); }));
  // Scene objects are the server's: driven from afar on the client only.
  EXPECT_FALSE(driven(chat(h)));
  EXPECT_TRUE(driven(chat(client(1))));
  // The mirror image of the chat object: this one belongs to client 1, so the host's copy is the
  // driven one and client 1's is not.
  NetworkObject* player = h.playerOf(1);
  EXPECT_TRUE(driven(player));
  EXPECT_FALSE(driven(client(1).playerOf(1)));
  // Despawned but kept, the server's copy is a local object of its own again.
  ASSERT_TRUE(player->despawn(false).ok());
  EXPECT_FALSE(driven(player));
  // The session ending hands the scene objects back to each device.
  h.manager->shutdown();
  ASSERT_TRUE(pumpUntil([&] { return !client(1).manager->isListening(); }));
  EXPECT_FALSE(chat(client(1))->isSpawned());
  EXPECT_FALSE(driven(chat(client(1))));
}

// Instantiating and spawning are separate steps here. Between them the object is purely local, and
// even the server isn't its owner yet.
TEST_F(NetSession, GameCodeSpawnsAnInstantiatedObjectForAClient) {
  NetDevice& h = startSession(1);
  auto made = h.world->instantiate(TemplateRef{"bike"}, Vec3{1, 2, 3}, Quat::identity());
  ASSERT_TRUE(made.ok());
  auto* no = made.value()->getComponent<NetworkObject>();
  EXPECT_FALSE(no->isOwner());  // not spawned yet
  // Spawning works once; the second call below must fail and leave the first spawn as it was.
  ASSERT_TRUE(no->spawnAsPlayerObject(1).ok());
  EXPECT_FALSE(no->spawnAsPlayerObject(1).ok()) << "spawned twice";
  ASSERT_TRUE(pumpUntil([&] { return client(1).byId(no->networkId()) != nullptr; }));
  NetworkObject* copy = client(1).byId(no->networkId());
  EXPECT_TRUE(copy->isLocalPlayer());
  EXPECT_TRUE(client(1).probeOf(copy)->ownerAtCreate);
  // Client 1 already had a player object from joining, and this bike takes its place.
  EXPECT_EQ(h.manager->playerObjectOf(1), no) << "the player object reference is replaced";
  // Objects without a template, children and clients can't be spawned.
  GameObject& loose = h.world->createObject("Loose");
  // An object made by createObject() comes from no template, so there is nothing a client could
  // build its copy from.
  EXPECT_FALSE(loose.addComponent<NetworkObject>().spawn().ok());
  // Client 1 owns this bike and still may not despawn it: that right belongs to the server, not to
  // the owner.
  EXPECT_FALSE(client(1).probeOf(copy)->networkObject()->despawn().ok());
}

// The owner changes two values before the third device joins. The newcomer must find them already
// set when its copy is created, and must not see them as changes.
TEST_F(NetSession, LateJoinerGetsCurrentValuesBeforeCreationWithoutNotifications) {
  NetDevice& h = startSession(1);
  auto made = h.manager->spawnTemplate(TemplateRef{"bike"}, 1, {}, Quat::identity());
  ASSERT_TRUE(made.ok());
  std::uint32_t id = made.value()->getComponent<NetworkObject>()->networkId();
  ASSERT_TRUE(pumpUntil([&] { return client(1).byId(id) != nullptr; }));
  Probe* owner = client(1).probeOf(client(1).byId(id));
  EXPECT_FLOAT_EQ(owner->speedAtCreate, 7.5f) << "content's initial value";
  ASSERT_TRUE(owner->speed.trySet(42.f).ok());
  ASSERT_TRUE(owner->name.trySet(FixedString32("Ana")).ok());
  // The host supplies the newcomer's values, so it has to hold them before the join. name was
  // written after speed in the same tick, so its arrival covers both.
  ASSERT_TRUE(
      pumpUntil([&] { return h.probeOf(h.byId(id))->name.value() == FixedString32("Ana"); }));

  NetDevice& late = addClient();
  ASSERT_TRUE(pumpUntil([&] { return late.byId(id) != nullptr; }));
  Probe* copy = late.probeOf(late.byId(id));
  // 42 is the changed value; a copy that was built from the template and updated later would have
  // recorded 7.5 here.
  EXPECT_FLOAT_EQ(copy->speedAtCreate, 42.f);
  EXPECT_EQ(copy->nameAtCreate, "Ana");
  // No notes at creation and an empty journal afterwards: the values came with the spawn, so game
  // code can't mistake them for fresh changes.
  EXPECT_EQ(copy->notesAtCreate, 0u);
  EXPECT_TRUE(copy->journal.empty());
  // The late joiner also sees the earlier player objects and gets its own.
  EXPECT_NE(late.playerOf(0), nullptr);
  EXPECT_NE(late.playerOf(1), nullptr);
  ASSERT_TRUE(pumpUntil([&] { return h.playerOf(2) && late.playerOf(2); }));
}

TEST_F(NetSession, SceneObjectsMatchBySceneIdAndChildrenByRegistrationOrder) {
  NetDevice& h = startSession(1);
  // Both helpers look objects up by scene name, which works before the client's copy is spawned.
  auto sceneProbe = [](NetDevice& d) { return d.world->find("Chat")->getComponent<Probe>(); };
  auto board = [](NetDevice& d) {
    return d.world->find("Panel/Board")->getComponent<ChildProbe>();
  };
  NetworkObject* chat = sceneProbe(h)->networkObject();
  ASSERT_TRUE(chat->isSceneObject());
  EXPECT_TRUE(chat->isOwner()) << "the server owns scene objects";
  ASSERT_TRUE(pumpUntil([&] { return sceneProbe(client(1))->isSpawned(); }));
  // The two devices loaded the scene separately, so an equal id is what ties their objects
  // together, and two different objects must not share one.
  EXPECT_EQ(sceneProbe(client(1))->networkObject()->sceneId(), chat->sceneId());
  EXPECT_NE(board(h)->networkObject()->sceneId(), chat->sceneId());

  ASSERT_TRUE(sceneProbe(h)->serverScore.trySet(5).ok());
  ASSERT_TRUE(board(h)->level.trySet(3).ok());
  // level is written after serverScore in the same tick, so once it has arrived the score can be
  // checked without another wait.
  ASSERT_TRUE(pumpUntil([&] { return board(client(1))->level.value() == 3; }));
  EXPECT_EQ(sceneProbe(client(1))->serverScore.value(), 5);
  EXPECT_FALSE(sceneProbe(client(1))->serverScore.trySet(6).ok()) << "only the server writes it";

  // The inactive child of a player object is matched too.
  ASSERT_TRUE(pumpUntil([&] { return h.playerOf(1) != nullptr; }));
  auto hidden = [](NetworkObject* p) {
    return p->gameObject().findChild("Hidden")->getComponent<ChildProbe>();
  };
  ChildProbe* mine = hidden(client(1).playerOf(1));
  ASSERT_TRUE(mine->level.trySet(9).ok());
  ASSERT_TRUE(pumpUntil([&] { return hidden(h.playerOf(1))->level.value() == 9; }));
  // One write must give one notification, on an inactive child as on an active object.
  EXPECT_EQ(hidden(h.playerOf(1))->notes, 1);
}

// ---- events ----

TEST_F(NetSession, HostEventsAndClientStartedInsideTheStartCall) {
  NetDevice& h = startHost();
  // Checked without a pump: the host is connected to itself by the time startHost() returns.
  EXPECT_EQ(h.events, (Events{"server-started", "client-started", "connected 0"}));
  // Built by hand instead of through addClient(), so that the events can be read between
  // startClient() and the first pump.
  devices.push_back(std::make_unique<NetDevice>(dir, true));
  NetDevice& c = *devices.back();
  c.manager->setConnectionData("127.0.0.1", port);
  ASSERT_TRUE(c.manager->startClient().ok());
  EXPECT_EQ(c.events, (Events{"client-started"})) << "raised inside startClient, not later";
  EXPECT_FALSE(c.manager->isConnectedClient());
  ASSERT_TRUE(pumpUntil([&] { return c.manager->isConnectedClient(); }));
  // The client hears of its own connection and not of the host's, which was there before it.
  EXPECT_EQ(c.events, (Events{"client-started", "connected 1"}));
  EXPECT_EQ(h.events.back(), "connected 1");
  EXPECT_FALSE(c.manager->startClient().ok()) << "already running";
}

TEST_F(NetSession, HostThatLeaves) {
  NetDevice& h = startSession(2);
  // Both clients must have seen each other first, so that late joining events don't land in the
  // lists after they are cleared.
  ASSERT_TRUE(pumpUntil([&] { return client(1).playerOf(2) && client(2).playerOf(1); }));
  h.events.clear();
  client(1).events.clear();
  client(2).events.clear();
  h.manager->shutdown();
  // There is no pump before this check: shutdown() raises both events itself, the client side
  // before the server side.
  EXPECT_EQ(h.events, (Events{"client-stopped(host)", "server-stopped(host)"}));
  ASSERT_TRUE(pumpUntil(
      [&] { return !client(1).manager->isListening() && !client(2).manager->isListening(); }));
  // The clients didn't choose to leave, so they first get a disconnection with their own id and
  // then the stop.
  EXPECT_EQ(client(1).events, (Events{"disconnected 1", "client-stopped"}));
  EXPECT_EQ(client(2).events, (Events{"disconnected 2", "client-stopped"}));
  EXPECT_EQ(client(1).manager->disconnectReason(), "the host closed the session");
  pump();
  for (auto& d : devices) {
    EXPECT_EQ(d->all<NetworkObject>().size(), 2u) << "only the scene objects stay";
    EXPECT_FALSE(d->world->find("Chat")->getComponent<NetworkObject>()->isSpawned());
  }
}

TEST_F(NetSession, ClientThatLeaves) {
  NetDevice& h = startSession(2);
  ASSERT_TRUE(pumpUntil([&] { return client(2).playerOf(1) != nullptr; }));
  // Read now, because player 1 can't be asked for its id once it is gone.
  std::uint32_t id = h.playerOf(1)->networkId();
  h.events.clear();
  client(1).events.clear();
  client(2).events.clear();
  client(1).manager->shutdown();
  EXPECT_EQ(client(1).events, (Events{"client-stopped"})) << "voluntary: no disconnected event";
  ASSERT_TRUE(pumpUntil([&] { return !h.byId(id) && !client(2).byId(id); }));
  EXPECT_EQ(h.events, (Events{"disconnected 1"}));
  // Client 2 loses its copy of player 1 without an event; the disconnection is reported to the
  // host alone.
  EXPECT_TRUE(client(2).events.empty());
  EXPECT_NE(client(2).playerOf(2), nullptr);
  EXPECT_EQ(h.manager->connectedClientCount(), 2u);
}

TEST_F(NetSession, FullRoomRefusesWithAReason) {
  // The limit counts remote clients and not the host: one client gets in, and the connected count
  // at the end is 2.
  NetDevice& h = startHost(/*maxConnections=*/1);
  addClient();
  // This client will be turned away, so waiting for it to connect would fail the test.
  NetDevice& extra = addClient(/*waitConnected=*/false);
  ASSERT_TRUE(pumpUntil([&] { return !extra.manager->isListening(); }));
  // Refused before it was given an id, the client reports 0. It was never connected, so no
  // "connected" event comes before the disconnection.
  EXPECT_EQ(extra.events, (Events{"client-started", "disconnected 0", "client-stopped"}));
  EXPECT_EQ(extra.manager->disconnectReason(), "the room is full");
  EXPECT_EQ(h.events, (Events{"server-started", "client-started", "connected 0", "connected 1"}));
  EXPECT_EQ(extra.playerOf(0), nullptr);
  EXPECT_EQ(h.manager->connectedClientCount(), 2u);
}

TEST_F(NetSession, DestroyingTheManagerShutsDownAndANewManagerReplacesTheOld) {
  NetDevice& h = startSession(1);
  // Destroying the manager's object must end the session as shutdown() does: the host gets its
  // stop events and the client stops listening.
  h.world->destroy(h.manager->gameObject());
  pump();
  EXPECT_EQ(h.events.back(), "server-stopped(host)");
  EXPECT_EQ(NetworkManager::of(*h.world), nullptr);
  ASSERT_TRUE(pumpUntil([&] { return !client(1).manager->isListening(); }));

  // A second manager in one World: the first is shut down and destroyed.
  NetDevice& c = client(1);
  NetworkManager* old = c.manager;
  old->setConnectionData("127.0.0.1", 0);
  // Client 1's own session has just ended, so its manager is free to start again, this time as a
  // host.
  ASSERT_TRUE(old->startHost().ok());
  c.events.clear();
  GameObject& go = c.world->createObject("Net2");
  // Adding the component is enough to replace the old manager; the checks below follow without a
  // frame in between.
  auto& fresh = go.addComponent<NetworkManager>();
  EXPECT_TRUE(old->isDestroyed());
  EXPECT_EQ(c.events, (Events{"client-stopped(host)", "server-stopped(host)"}));
  // The new manager doesn't take over the running session; it has to be started by itself.
  EXPECT_FALSE(fresh.isListening());
  EXPECT_EQ(NetworkManager::of(*c.world), &fresh);
  // The tag and the persistence come with the component, since the object was created with nothing
  // but a name.
  EXPECT_EQ(go.tag(), "MultiplayerObj");
  EXPECT_TRUE(go.persistent());
}

}  // namespace
}  // namespace motorua::test
