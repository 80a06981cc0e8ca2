/*
 * Keeps rooms in a hash map by id beside an ordered set of (created, id) keys, and answers
 * lookups, changes and listings from the two. insert() and eraseLocked() alter both together,
 * since list() walks the set and fetches each room from the map. The store's public calls hold
 * mutex_ throughout, so a Change callback must not call the store again.
 */
#include "server/lobby/RoomStore.h"

#include <algorithm>

namespace motorua::server {

bool Room::hasMember(const std::string& playerId) const {
  return std::find(players.begin(), players.end(), playerId) != players.end();
}

bool matches(const Room& room, const RoomFilter& f) {
  // With maxPlayers 4 and 3 players, AvailableSlots Gt 0 compares 1 > 0 and matches.
  std::int64_t v = f.field == FilterField::AvailableSlots ? room.availableSlots() : room.maxPlayers;
  switch (f.op) {
    case FilterOp::Eq:
      return v == f.value;
    case FilterOp::Ne:
      return v != f.value;
    case FilterOp::Lt:
      return v < f.value;
    case FilterOp::Le:
      return v <= f.value;
    case FilterOp::Gt:
      return v > f.value;
    case FilterOp::Ge:
      return v >= f.value;
  }
  return false;
}

void MemoryRoomStore::insert(const Room& room) {
  std::lock_guard lock(mutex_);
  // A reinserted id may bring a new creation time; if the old key stayed, list() would visit the
  // room twice.
  if (auto old = rooms_.find(room.id); old != rooms_.end()) order_.erase(keyOf(old->second));
  rooms_[room.id] = room;
  order_.insert(keyOf(room));
}

std::optional<Room> MemoryRoomStore::get(const std::string& id) {
  std::lock_guard lock(mutex_);
  auto it = rooms_.find(id);
  if (it == rooms_.end()) return std::nullopt;
  return it->second;
}

bool MemoryRoomStore::modify(const std::string& id, const Change& change) {
  std::lock_guard lock(mutex_);
  auto it = rooms_.find(id);
  if (it == rooms_.end()) return false;
  Room copy = it->second;  // a throwing change leaves the stored room as it was
  if (change(copy) == Outcome::Erase) {
    eraseLocked(id);
    return true;
  }
  // The listing key (created, id) is fixed at creation, so the index stays valid.
  it->second = std::move(copy);
  return true;
}

std::vector<Room> MemoryRoomStore::list(const ListQuery& q) {
  std::lock_guard lock(mutex_);
  std::vector<Room> out;
  if (q.limit == 0) return out;
  auto take = [&](const RoomKey& key) {
    const Room& r = rooms_.at(key.id);
    if (r.isPrivate || r.lastHeartbeat < q.heartbeatSince) return;
    for (const RoomFilter& f : q.filters)
      if (!matches(r, f)) return;
    out.push_back(r);
  };
  // Stepping back from lower_bound starts strictly before the cursor, even if its room is gone:
  // with rooms created at 100, 200 and 300 and a cursor at 200, the first one taken is 100.
  auto it = q.after ? order_.lower_bound(*q.after) : order_.end();
  while (it != order_.begin() && out.size() < q.limit) take(*--it);
  return out;
}

std::vector<std::string> MemoryRoomStore::roomsWithMember(const std::string& playerId) {
  std::lock_guard lock(mutex_);
  std::vector<std::string> out;
  for (const auto& [id, room] : rooms_)
    if (room.hasMember(playerId)) out.push_back(id);
  // The hash map's order is arbitrary; sorting makes the answer repeatable.
  std::sort(out.begin(), out.end());
  return out;
}

std::size_t MemoryRoomStore::eraseStale(std::int64_t heartbeatBefore) {
  std::lock_guard lock(mutex_);
  // Ids are gathered first because erasing inside the loop would invalidate its iterator.
  std::vector<std::string> stale;
  for (const auto& [id, room] : rooms_)
    if (room.lastHeartbeat < heartbeatBefore) stale.push_back(id);
  for (const auto& id : stale) eraseLocked(id);
  return stale.size();
}

void MemoryRoomStore::eraseLocked(const std::string& id) {
  auto it = rooms_.find(id);
  if (it == rooms_.end()) return;
  order_.erase(keyOf(it->second));
  rooms_.erase(it);
}

}  // namespace motorua::server
