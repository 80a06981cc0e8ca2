#pragma once
// A lobby room as the store keeps it, and the listing order and filters that queries use.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace motorua::server {

enum class Visibility { Public, Member, Private };

struct DataEntry {
  std::string value;
  Visibility visibility = Visibility::Public;
};

struct Room {
  std::string id;  // 32 hex digits
  std::string name;
  int maxPlayers = 0;
  bool isPrivate = false;
  std::string hostId;
  std::vector<std::string> players;  // host first
  std::int64_t created = 0;          // Unix milliseconds
  std::int64_t lastHeartbeat = 0;    // Unix milliseconds
  std::map<std::string, DataEntry> data;

  int availableSlots() const { return maxPlayers - static_cast<int>(players.size()); }
  bool hasMember(const std::string& playerId) const;
};

/// A room's place in the listing: by creation time, then by id, so the order is total.
struct RoomKey {
  std::int64_t created = 0;
  std::string id;
  auto operator<=>(const RoomKey&) const = default;
};
inline RoomKey keyOf(const Room& r) {
  return {r.created, r.id};
}

enum class FilterField { AvailableSlots, MaxPlayers };
enum class FilterOp { Eq, Ne, Lt, Le, Gt, Ge };
struct RoomFilter {
  FilterField field = FilterField::AvailableSlots;
  FilterOp op = FilterOp::Gt;
  std::int64_t value = 0;
};
bool matches(const Room& room, const RoomFilter& filter);

/// One page of a listing: listed rooms only (not private, heartbeat recent enough), newest
/// first, strictly after (older than) `after` when it is set.
struct ListQuery {
  std::optional<RoomKey> after;
  std::int64_t heartbeatSince = 0;  // rooms whose last heartbeat is older are hidden
  std::vector<RoomFilter> filters;
  std::size_t limit = 10;
};

}  // namespace motorua::server
