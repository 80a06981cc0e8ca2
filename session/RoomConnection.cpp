/*
 * Starts one of three sessions by the stored mode (0 hosts through the relay, 1 joins a room by
 * id, 2 hosts on loopback) and funnels their endings into a single load of scene 1. The online
 * paths are coroutines that may resume after the component is gone, so they carry a Ref to test
 * and the shared Ending. While hosting online, one routine probes the relay and pings the room and
 * another watches the focus flag; both end the session through leave(). The flags roomOwned_ and
 * roomCallDone_ keep leave() and onDestroy() from both sending the room's delete or remove call.
 */
#include "session/RoomConnection.h"

#include <exception>

#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/net/NetworkManager.h"
#include "platform/services/OnlineServices.h"

namespace motorua {

namespace {

const char* boolText(bool b) {
  return b ? "True" : "False";
}

/// Awaits a call nobody else waits for, so its failure is neither reported nor acted on.
Task<void> ignoreOutcome(Task<void> t) {
  try {
    co_await t;
  } catch (...) {
  }
}

/// The message of whatever a service call threw.
std::string messageOf(std::exception_ptr e) {
  // An exception_ptr cannot be inspected directly, so it is rethrown to be caught by type;
  // anything not derived from std::exception gives the fixed text.
  try {
    std::rethrow_exception(e);
  } catch (const std::exception& x) {
    return x.what();
  } catch (...) {
    return "unknown failure";
  }
}

// Stop handlers, fail(), leave() and onDestroy() may all ask for the menu in one session. The flag
// is set before the load, so the first request wins and the rest do nothing.
void loadMenu(World& world, RoomConnection::Ending& ending) {
  if (ending.menuLoaded) return;
  ending.menuLoaded = true;
  world.loadScene(1);
}

// Finds the overlay by tag, not through the component's field, so the manager's handlers need only
// the World.
void hideLoadingScreen(World& world) {
  if (GameObject* screen = world.findWithTag("LoadingScreen")) screen->setActive(false);
}

}  // namespace

OnlineServices& RoomConnection::services() {
  return world().systemOrAdd<OnlineServices>();
}

void RoomConnection::onStart() {
  // The handler holds a Ref, not a bare `this`, so a focus change after the component is destroyed
  // does nothing. The id is kept for onDestroy() to unsubscribe.
  focusSubscription_ =
      world().app().focusChanged.add([self = Ref<RoomConnection>(this)](bool focus) {
        if (self) self->OnApplicationFocus(focus);
      });
  // The mode and room id are read once and kept: leave() and onDestroy() branch on these fields,
  // so a later change of the prefs does not alter how this session ends. A mode other than 0, 1 or
  // 2 starts nothing.
  mode = world().prefs().getInt("Mode", 0);
  joinId_ = world().prefs().getString("ID", "");
  switch (mode) {
    case 0:
      (void)CreateRelay(true, true);
      break;
    case 1:
      (void)JoinRelay(joinId_);
      break;
    case 2:
      CreateServerLocal();
      break;
    default:
      break;
  }
}

// The task outlives this component when the scene goes while a call is pending: after every
// await it checks `self` and undoes what it has just made for nobody.
Task<void> RoomConnection::CreateRelay(bool createLobby, bool willAppearloadingScreen) {
  // These locals are taken before the first await. After it `this` may be gone, so members are
  // touched only once `self` has been checked, while the World, the services and the Ending stay
  // reachable through the locals.
  Ref<RoomConnection> self(this);
  World& w = world();
  OnlineServices& svc = services();
  std::shared_ptr<Ending> ending = ending_;
  std::string roomId;
  try {
    if (!svc.isInitialized()) co_await svc.initialize();
    if (!svc.isSignedIn()) co_await svc.signInAnonymously();
    if (!self) co_return;
    if (loadingScreen) loadingScreen->setActive(willAppearloadingScreen);
    int players = w.prefs().getInt("LobbyMaxPlayers", 5);
    Allocation allocation = co_await svc.createAllocation(players);
    if (!self) co_return;
    lobbyAll = allocation;
    NetworkManager* manager = NetworkManager::of(w);
    if (!manager) throw std::runtime_error("no networking manager");
    manager->setRelayData(RelayData{allocation.allocationId,
                                    allocation.relayHost,
                                    allocation.relayPort,
                                    allocation.key,
                                    allocation.connectionData,
                                    {},
                                    "dtls"});
    if (createLobby) {
      std::string name = w.prefs().getString("LobbyName", "Error.Name.null");
      CreateRoomOptions options;
      options.isPrivate = false;
      // The relay code is fetched before the room is created, so the room carries START_KEY from
      // the start; JoinRelay() fails on a room without it.
      std::string code = co_await svc.getJoinCode(allocation.allocationId);
      if (!self) co_return;
      options.data["START_KEY"] = {code, DataVisibility::Member};
      // Public because the room list compares this version before it lets a player join.
      options.data["VERSION"] = {std::string(w.app().version()), DataVisibility::Public};
      Room room = co_await svc.createRoom(name, players, options);
      // Kept in a local so that the catch block can delete the room even without the component.
      roomId = room.id;
      // The room exists by now but roomOwned_ is still false, so neither leave() nor onDestroy()
      // would delete it; it has to be done here.
      if (!self || ending->leaving) {
        (void)ignoreOutcome(svc.deleteRoom(roomId));
        co_return;
      }
      lobby = room;
      roomOwned_ = true;
    }
    startRoutine(LobbyHeartBeat(lobby.id, heartbeatInterval));
    startRoutine(Checker());
    // The manager may have gone during the awaits above, so it is looked up again instead of
    // reusing the earlier pointer.
    manager = NetworkManager::of(w);
    if (!manager) throw std::runtime_error("no networking manager");
    if (auto r = manager->startHost(); !r) throw std::runtime_error(r.error());
    if (loadingScreen) loadingScreen->setActive(false);
  } catch (...) {
    std::string message = messageOf(std::current_exception());
    w.log().error(message);
    // A room the living component owns is left to leave() or onDestroy(); deleting it here too
    // would send the call twice.
    if (!roomId.empty() && !(self && roomOwned_)) (void)ignoreOutcome(svc.deleteRoom(roomId));
    if (self) {
      fail(kHostFailure, message);
    } else {
      // Does what fail() does, but through the locals, since there is no component left to call it
      // on.
      w.prefs().setString("error", kHostFailure + message);
      loadMenu(w, *ending);
    }
  }
}

// Works in two stages, each with its own catch: enter the room, then use its START_KEY to reach
// the host's relay session. Both catch blocks use only locals, so they also work after the
// component is gone.
Task<void> RoomConnection::JoinRelay(std::string lobbyId) {
  Ref<RoomConnection> self(this);
  World& w = world();
  OnlineServices& svc = services();
  std::shared_ptr<Ending> ending = ending_;
  if (loadingScreen) loadingScreen->setActive(true);
  try {
    if (!svc.isInitialized()) co_await svc.initialize();
    w.log().info("joining lobby: " + lobbyId);
    Room room = co_await svc.joinRoomById(lobbyId);
    // The seat was taken for a session that has already ended. With roomOwned_ still false nobody
    // else would give it up.
    if (!self || ending->leaving) {
      (void)ignoreOutcome(svc.removePlayer(lobbyId, svc.playerId()));
      co_return;
    }
    lobby = room;
    // Set before the relay stage, so a failure there still has the player removed from the room
    // when the component is destroyed.
    roomOwned_ = true;
    w.log().info("Joined lobby");
  } catch (...) {
    std::string message = messageOf(std::current_exception());
    w.log().error(message);
    w.prefs().setString("error", kJoinFailure + message);
    loadMenu(w, *ending);
    co_return;
  }
  try {
    w.log().info("joining relay server: ");
    auto key = lobby.data.find("START_KEY");
    if (key == lobby.data.end()) throw std::runtime_error("the room has no relay code");
    // The code admits a peer to the host's session: its length is logged, never the code.
    w.log().info("relay code of " + std::to_string(key->second.value.size()) + " characters");
    JoinAllocation allocation = co_await svc.joinAllocation(key->second.value);
    // Nothing to undo here: roomOwned_ was already set, so whichever of leave() or onDestroy()
    // ended the session has seen to the room.
    if (!self || ending->leaving) co_return;
    NetworkManager* manager = NetworkManager::of(w);
    if (!manager) throw std::runtime_error("no networking manager");
    manager->setRelayData(RelayData{allocation.allocationId, allocation.relayHost,
                                    allocation.relayPort, allocation.key, allocation.connectionData,
                                    allocation.hostConnectionData, "dtls"});
    bool started = manager->startClient().ok();
    subscribeClientHandlers(*manager);
    w.log().info(std::string("Joined Relay Server?: ") + boolText(started));
  } catch (...) {
    std::string message = messageOf(std::current_exception());
    w.log().error(message);
    w.prefs().setString("error", kJoinFailure + message);
    loadMenu(w, *ending);
  }
}

// The handlers capture the World and the Ending, not `this`. Two of them write the same "error"
// key, so if both run, the later text stays.
void RoomConnection::subscribeClientHandlers(NetworkManager& manager) {
  World& w = world();
  std::shared_ptr<Ending> ending = ending_;
  manager.onServerStopped.add([&w, ending](bool) {
    loadMenu(w, *ending);
    if (!ending->leaving) w.prefs().setString("error", kHostStopped);
  });
  manager.onClientStopped.add([&w, ending](bool) { loadMenu(w, *ending); });
  manager.onClientConnected.add([&w](std::uint64_t) { hideLoadingScreen(w); });
  manager.onClientDisconnected.add([&w, ending](std::uint64_t) {
    if (!ending->leaving) w.prefs().setString("error", kHostLeft);
  });
  manager.onClientStarted.add([&w] { hideLoadingScreen(w); });
}

void RoomConnection::CreateServerLocal() {
  GameObject* obj = world().findWithTag("MultiplayerObj");
  NetworkManager* manager = obj ? obj->getComponent<NetworkManager>() : nullptr;
  if (!manager) throw MissingReference("no object tagged MultiplayerObj with a NetworkManager");
  manager->setConnectionData("127.0.0.1", soloPort);
  auto started = manager->startHost();
  if (!started) {
    // Another game or program holds the port. Nobody joins a solo ride, so any free port
    // serves it as well.
    log().warning("solo host on port " + std::to_string(soloPort) + ": " + started.error() +
                  "; riding on a free port");
    // Port 0 lets the system pick a free port.
    manager->setConnectionData("127.0.0.1", 0);
    started = manager->startHost();
  }
  if (!started) log().error("solo host: " + started.error());
  World& w = world();
  std::shared_ptr<Ending> ending = ending_;
  // A solo ride ends in the menu without an "error" text, as no remote host closed it.
  manager->onServerStopped.add([&w, ending](bool) { loadMenu(w, *ending); });
  manager->onClientStopped.add([&w, ending](bool) { loadMenu(w, *ending); });
}

// The way out that scene controls call by name: destroying the component runs onDestroy(), which
// gives up the room and ends the session.
void RoomConnection::DestroyThis() {
  world().destroy(*this);
}

Routine RoomConnection::LobbyHeartBeat(std::string lobbyID, float waitTimeSeconds) {
  OnlineServices& svc = services();
  for (;;) {
    // A cycle in the background skips its probe and ping but the heartbeat goes on, so the
    // room stays listed after an ad or a system dialog took the focus.
    if (!isInBackground) {
      // Asking for the join code again serves as the probe; the code itself is dropped. Only a
      // failed probe ends the session, a lost heartbeat does not.
      Task<std::string> probe = svc.getJoinCode(lobbyAll.allocationId);
      co_await waitUntil([&probe] { return probe.done(); });
      // Checking failed() turns a failed call into a branch, with no exception thrown into the
      // routine.
      if (probe.failed()) {
        std::string message = failureMessage(probe);
        log().info(message);
        world().prefs().setString("error", kProbeFailure + message);
        leave();
        co_return;
      }
      log().info("Here");
      (void)ignoreOutcome(svc.sendHeartbeat(lobbyID));
    }
    co_await waitRealSeconds(waitTimeSeconds);
  }
}

// With the default times, focus lost at 10 s is first noticed at 40 s, and leave() follows at 80 s
// if the focus is away then. The flag is read only at the start and end of the grace time, so a
// brief return in between does not count.
Routine RoomConnection::Checker() {
  co_await waitSeconds(watchdogStart);
  for (;;) {
    if (isInBackground) {
      log().info("Waiting for " + std::to_string(static_cast<int>(backgroundGrace)) + " seconds;");
      co_await waitSeconds(backgroundGrace);
      if (isInBackground) leave();
    }
    co_await nextFrame();
  }
}

void RoomConnection::OnApplicationFocus(bool focus) {
  isInBackground = !focus;
  log().info(std::string("Focus: ") + boolText(focus));
}

void RoomConnection::fail(const char* text, const std::string& message) {
  world().prefs().setString("error", text + message);
  loadMenu(world(), *ending_);
}

// Decided by what this device made of the session, not by the live host flag, which is gone
// once the session has stopped on its own.
void RoomConnection::leave() {
  if (ending_->leaving) return;
  // Set before the manager is destroyed below, so a stop handler fired by that shutdown stores no
  // text blaming the host.
  ending_->leaving = true;
  log().info("Leaving");
  OnlineServices& svc = services();
  if (roomOwned_ && !roomCallDone_) {
    // Claimed before the call goes out, so a later onDestroy() does not send it again.
    roomCallDone_ = true;
    if (mode == 0)
      (void)ignoreOutcome(svc.deleteRoom(lobby.id));
    else
      (void)ignoreOutcome(svc.removePlayer(joinId_, svc.playerId()));
  }
  if (NetworkManager* manager = NetworkManager::of(world())) world().destroy(manager->gameObject());
  // In the other modes the menu load is left to the stop handlers subscribed on the manager.
  if (mode == 0) loadMenu(world(), *ending_);
}

void RoomConnection::onDestroy() {
  world().app().focusChanged.remove(focusSubscription_);
  ending_->leaving = true;
  World& w = world();
  std::shared_ptr<Ending> ending = ending_;
  bool host = mode == 0 || mode == 2;
  // May run after the component is gone, so it captures no `this` and looks the manager up only
  // when it runs. A client's menu load comes from its stop handlers instead.
  auto finish = [&w, ending, host] {
    if (NetworkManager* manager = NetworkManager::of(w)) w.destroy(manager->gameObject());
    if (host) loadMenu(w, *ending);
  };
  // With no room to give up, or the call already sent, the session ends at once; otherwise it ends
  // after the room call has answered.
  if (!roomOwned_ || roomCallDone_ || (mode != 0 && mode != 1)) {
    finish();
    return;
  }
  roomCallDone_ = true;
  OnlineServices& svc = services();
  Task<void> call =
      mode == 0 ? svc.deleteRoom(lobby.id) : svc.removePlayer(joinId_, svc.playerId());
  // The room call is awaited; whatever it answers (a room already gone is the usual case), the
  // session still ends, so no stale manager lives on into the menu.
  [](Task<void> t, std::function<void()> then, World& world) -> Task<void> {
    // The task and the continuation come in as parameters because a coroutine keeps those in its
    // own frame. Captures would belong to the temporary lambda, which is gone once the statement
    // ends.
    try {
      co_await t;
    } catch (const std::exception& e) {
      world.log().warning(std::string("leaving the room: ") + e.what());
    }
    then();
  }(std::move(call), finish, w);
}

}  // namespace motorua
