/*
 * Carries out the lobby's calls on rooms kept in a RoomStore. Joining, leaving, deleting and
 * heartbeat first check the shape of the room id, then do their checks and edits inside the
 * callback given to modify, which keeps or erases the room by the callback's result; a false
 * return is answered as a missing room. The age of the last heartbeat, measured with now_, first
 * hides a room and later lets sweep delete it. Rooms go out through describe, which cuts them down
 * to what the viewer may see.
 */
#include "server/lobby/Lobby.h"

#include <algorithm>
#include <chrono>

#include "server/Crypto.h"

namespace motorua::server {

namespace {

// The game tells a full room and a vanished one apart by these words.
ApiError joinNotFound() {
  return ApiError(404, "room_not_found", "failed to join: lobby not found");
}
ApiError roomFull() {
  return ApiError(409, "room_full", "failed to join: lobby is full");
}
ApiError roomGone() {
  return ApiError(404, "room_not_found", "the room does not exist");
}
// `what` finishes the sentence: "delete it" gives "only the room's host may delete it".
ApiError hostOnly(const char* what) {
  return ApiError(403, "forbidden", std::string("only the room's host may ") + what);
}

const char* visibilityName(Visibility v) {
  switch (v) {
    case Visibility::Member:
      return "member";
    case Visibility::Private:
      return "private";
    default:
      return "public";
  }
}

}  // namespace

std::int64_t unixMillis() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

Lobby::Lobby(RoomStore& store, std::string_view secret, LobbySettings settings,
             std::function<std::int64_t()> now)
    : store_(store), pages_(secret), settings_(settings), now_(std::move(now)) {}

bool Lobby::hidden(const Room& room, std::int64_t now) const {
  // Strictly greater: with the default 30000 ms, a heartbeat exactly 30000 ms old still allows
  // joining, and one ms more hides the room.
  return now - room.lastHeartbeat > settings_.hideAfterMs;
}

// Public entries go to everyone, member entries to members and the host, private entries to the
// host alone.
Json Lobby::describe(const Room& r, View view) {
  Json data = Json::object();
  for (const auto& [key, entry] : r.data) {
    bool shown = entry.visibility == Visibility::Public ||
                 (entry.visibility == Visibility::Member && view != View::Query) ||
                 view == View::Host;
    if (shown)
      data[key] = {{"value", entry.value}, {"visibility", visibilityName(entry.visibility)}};
  }
  Json j = {{"id", r.id},
            {"name", r.name},
            {"maxPlayers", r.maxPlayers},
            {"playerCount", r.players.size()},
            {"availableSlots", r.availableSlots()},
            {"created", r.created},
            {"data", std::move(data)}};
  // Query results leave out who hosts and who plays.
  if (view != View::Query) {
    j["isPrivate"] = r.isPrivate;
    j["hostId"] = r.hostId;
    j["players"] = r.players;
    j["lastHeartbeat"] = r.lastHeartbeat;
  }
  return j;
}

Json Lobby::create(const std::string& caller, const CreateRoomRequest& req) {
  Room r;
  r.id = randomHex(16);
  r.name = req.name;
  r.maxPlayers = req.maxPlayers;
  r.isPrivate = req.isPrivate;
  r.hostId = caller;
  // The host is a player from the start, so a new room has a playerCount of 1.
  r.players = {caller};
  // Creation counts as the first heartbeat; the host has hideAfterMs to send the next one before
  // the room is hidden.
  r.created = r.lastHeartbeat = now_();
  r.data = req.data;
  store_.insert(r);
  return describe(r, View::Host);
}

Json Lobby::query(const QueryRequest& req) {
  PageCursor from;
  if (!req.continuationToken.empty()) {
    auto c = pages_.decode(req.continuationToken);
    if (!c) throw badRequest("the continuation token is not valid");
    from = *c;
    // A cursor without `last` means the end only when it came from a token. With no token the same
    // empty cursor means the first page, so this test must stay inside the block.
    if (!from.last)  // the end of the list stays the end
      return {{"results", Json::array()}, {"continuationToken", req.continuationToken}};
  }
  ListQuery q;
  q.after = from.last;
  q.heartbeatSince = now_() - settings_.hideAfterMs;
  q.filters = req.filters;
  // The count must be at least 1: with a limit of 0, an empty result would pass for a full page
  // and rooms.back() would have no element.
  q.limit = static_cast<std::size_t>(req.count);
  std::vector<Room> rooms = store_.list(q);

  Json results = Json::array();
  for (const Room& r : rooms) results.push_back(describe(r, View::Query));
  // A short page means the list ran out: its token yields empty pages from now on.
  PageCursor next;
  // With a limit of 20, 20 rooms give a cursor at the last one and 19 give the end. If exactly 20
  // were left, the next page is empty and ends the list.
  if (rooms.size() == q.limit) next.last = keyOf(rooms.back());
  return {{"results", std::move(results)}, {"continuationToken", pages_.encode(next)}};
}

Json Lobby::joined(const std::string& caller) {
  return {{"roomIds", store_.roomsWithMember(caller)}};
}

Json Lobby::join(const std::string& caller, const std::string& roomId) {
  if (!isRoomId(roomId)) throw joinNotFound();
  std::int64_t now = now_();
  Room seen;
  bool found = store_.modify(roomId, [&](Room& r) {
    // Comes before the membership test, so a hidden room is "not found" even for a player already
    // in it.
    if (hidden(r, now)) throw joinNotFound();
    // Joining again adds no second entry, and a full room still lets its own members in.
    if (!r.hasMember(caller)) {
      if (r.availableSlots() <= 0) throw roomFull();
      r.players.push_back(caller);
    }
    // Copied inside the callback, so the reply shows the room as this join left it.
    seen = r;
    return RoomStore::Outcome::Keep;
  });
  if (!found) throw joinNotFound();
  return describe(seen, seen.hostId == caller ? View::Host : View::Member);
}

void Lobby::removePlayer(const std::string& caller, const std::string& roomId,
                         const std::string& playerId) {
  if (!isRoomId(roomId)) throw roomGone();
  bool found = store_.modify(roomId, [&](Room& r) {
    // Tested before membership, so an outsider gets the same 403 whether or not the player is in
    // the room.
    if (caller != playerId && caller != r.hostId) throw hostOnly("remove other players");
    if (!r.hasMember(playerId))
      throw ApiError(404, "player_not_found", "that player is not in the room");
    // The relay is bound to the host, so the room cannot outlive him.
    if (playerId == r.hostId) return RoomStore::Outcome::Erase;
    std::erase(r.players, playerId);
    return RoomStore::Outcome::Keep;
  });
  if (!found) throw roomGone();
}

void Lobby::deleteRoom(const std::string& caller, const std::string& roomId) {
  if (!isRoomId(roomId)) throw roomGone();
  bool found = store_.modify(roomId, [&](Room& r) {
    if (caller != r.hostId) throw hostOnly("delete it");
    return RoomStore::Outcome::Erase;
  });
  if (!found) throw roomGone();
}

void Lobby::heartbeat(const std::string& caller, const std::string& roomId) {
  if (!isRoomId(roomId)) throw roomGone();
  std::int64_t now = now_();
  bool found = store_.modify(roomId, [&](Room& r) {
    if (caller != r.hostId) throw hostOnly("send its heartbeat");
    // A hidden room is not refused here: after 60 silent seconds under the default settings, one
    // heartbeat makes it joinable again, as long as sweep has not deleted it.
    r.lastHeartbeat = now;
    return RoomStore::Outcome::Keep;
  });
  if (!found) throw roomGone();
}

std::size_t Lobby::sweep() {
  // At time 1000000 with the default 300000, the cutoff passed on is 700000.
  return store_.eraseStale(now_() - settings_.deleteAfterMs);
}

}  // namespace motorua::server
