/*
 * Fills a room list page by page and records the player's choice in the preferences before loading
 * scene 2. Refresh starts a new query and keeps its options and response; Continue and LoadSalas
 * then use the response's token to append the next page. An empty lobbies vector ends the paging,
 * and refreshing keeps two page loads from overlapping.
 */
#include "session/MultiplayerManager.h"

#include <charconv>
#include <exception>

#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/services/OnlineServices.h"
#include "session/ServerPanelManager.h"
#include "session/Utf16.h"

namespace motorua {

void MultiplayerManager::onStart() {
  (void)leaveOldRooms(world());
}

// Rooms left over from a session that did not end cleanly still count this player.
Task<void> MultiplayerManager::leaveOldRooms(World& world) {
  OnlineServices& svc = world.systemOrAdd<OnlineServices>();
  try {
    std::vector<std::string> ids = co_await svc.joinedRooms();
    // The first failure ends the loop, so rooms after it are not left until this runs again.
    for (const std::string& id : ids) co_await svc.removePlayer(id, svc.playerId());
  } catch (const std::exception& e) {
    world.log().error(e.what());
  }
}

void MultiplayerManager::onFrame() {
  if (world().prefs().getInt("message", 0) != 1) return;
  // Clearing the flag first makes the notice open once per request, not on every frame.
  world().prefs().setInt("message", 0);
  DesatualizadoMessage->setActive(true);
}

Task<void> MultiplayerManager::Refresh() {
  // The object can be destroyed while the query is pending. self is tested before any member is
  // touched again, and w stays usable for logging in the handler.
  Ref<MultiplayerManager> self(this);
  World& w = world();
  OnlineServices& svc = w.systemOrAdd<OnlineServices>();
  if (!svc.isSignedIn()) co_return;
  for (int i = ContentParent->childCount() - 1; i >= 0; --i) w.destroy(ContentParent->child(i));
  QueryOptions q;
  q.sampleResults = false;
  // Greater than -1 lets full rooms, with 0 slots left, match as well.
  q.filters.push_back({"availableSlots", "gt", "-1"});
  q.order.push_back({"created", false});
  queryOptions = q;
  try {
    QueryResponse r = co_await svc.queryRooms(q);
    if (!self) co_return;
    response = r;
    lobbies = r.results;
    addRows(r.results);
  } catch (const std::exception& e) {
    w.log().error(e.what());
  }
}

void MultiplayerManager::Continue(float v) {
  // lobbies has no value until a first query succeeds. A v of 0.05 can load a page, 0.5 cannot.
  if (!lobbies || v > 0.1f || refreshing || lobbies->empty()) return;
  log().info(std::to_string(v));
  refreshing = true;
  startRoutine(LoadSalas());
}

Routine MultiplayerManager::LoadSalas() {
  co_await waitRealSeconds(pageDelay);
  // The lobby's last page carries a token that yields an empty page; an empty token would
  // ask for the first page again and list it twice.
  if (response.continuationToken.empty()) {
    lobbies = std::vector<Room>{};
    refreshing = false;
    co_return;
  }
  // The other options stay as Refresh set them, so the token continues the same query.
  queryOptions.continuationToken = response.continuationToken;
  log().info(queryOptions.continuationToken);
  OnlineServices& svc = world().systemOrAdd<OnlineServices>();
  Task<QueryResponse> page = svc.queryRooms(queryOptions);
  log().info("Completing");
  co_await waitUntil([&page] { return page.done(); });
  if (page.failed()) {
    log().error(failureMessage(page));  // refreshing stays set: no further pages
    co_return;
  }
  log().info("Complete");
  response = page.await_resume();
  lobbies = response.results;
  addRows(response.results);
  refreshing = false;
}

void MultiplayerManager::addRows(const std::vector<Room>& rooms) {
  for (const Room& room : rooms) {
    auto row = world().instantiate(ServerPanelPrefab, ContentParent.get());
    if (!row) throw MissingReference("ServerPanelPrefab: " + row.error());
    ServerPanelManager* panel = (*row)->getComponent<ServerPanelManager>();
    if (!panel) throw MissingReference("ServerPanelPrefab has no ServerPanelManager");
    panel->lobby = room;
  }
}

void MultiplayerManager::Host() {
  const std::string& t = ServerName->text;
  std::vector<char16_t> units = utf16Units(t);
  // Lengths are in UTF-16 units, and the trailing U+200B counts as one: "Sala" with it has 5.
  bool ok = units.size() >= 2 && units.size() <= 12;
  for (std::size_t i = 0; ok && i < units.size(); ++i) {
    unsigned low = units[i] & 0xFF;
    if (low == 0x0B) break;  // the input's trailing zero-width space ends the name
    // The range runs from '0' to 'z', so a space (0x20) is refused.
    ok = low >= 0x30 && low <= 0x7A;
  }
  // The count is read before anything is stored, so a bad one leaves no half-made choice.
  const std::string& amount = PlayerAmount->text;
  int players = 0;
  auto [end, err] = std::from_chars(amount.data(), amount.data() + amount.size(), players);
  // The whole text must be consumed: "8x" stops at the x and is rejected, as is an empty text.
  if (ok && (err != std::errc() || end != amount.data() + amount.size())) {
    log().error("PlayerAmount is not a number: " + amount);
    return;
  }
  if (!ok) {
    warning->setActive(true);
    return;
  }
  world().prefs().setInt("Mode", 0);
  world().prefs().setString("LobbyName", t);
  world().prefs().setInt("LobbyMaxPlayers", players);
  world().loadScene(2);
}

void MultiplayerManager::Join(const std::string& lobby) {
  world().prefs().setInt("Mode", 1);
  log().info("LobbyCode: " + lobby);
  world().prefs().setString("ID", lobby);
  world().loadScene(2);
}

}  // namespace motorua
