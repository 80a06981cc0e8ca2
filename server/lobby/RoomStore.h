#pragma once
// Where rooms live. The lobby reaches rooms only through this interface, so a shared store
// (several servers serving one room list) is another class beside the in-memory one. Each
// call is atomic on its own.

#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "server/lobby/Room.h"

namespace motorua::server {

class RoomStore {
 public:
  enum class Outcome { Keep, Erase };
  /// Changes one room; `change` may throw, and then nothing changes.
  using Change = std::function<Outcome(Room&)>;

  virtual ~RoomStore() = default;
  virtual void insert(const Room& room) = 0;
  virtual std::optional<Room> get(const std::string& id) = 0;
  /// Applies `change` to the room as one step; false when there is no such room.
  virtual bool modify(const std::string& id, const Change& change) = 0;
  virtual std::vector<Room> list(const ListQuery& query) = 0;
  /// Ids of the rooms with this member, hidden ones included.
  virtual std::vector<std::string> roomsWithMember(const std::string& playerId) = 0;
  /// Deletes the rooms whose last heartbeat is older than `heartbeatBefore`; how many.
  virtual std::size_t eraseStale(std::int64_t heartbeatBefore) = 0;
};

/// The embedded default: rooms in this process's memory, listed through an ordered index.
class MemoryRoomStore : public RoomStore {
 public:
  void insert(const Room& room) override;
  std::optional<Room> get(const std::string& id) override;
  bool modify(const std::string& id, const Change& change) override;
  std::vector<Room> list(const ListQuery& query) override;
  std::vector<std::string> roomsWithMember(const std::string& playerId) override;
  std::size_t eraseStale(std::int64_t heartbeatBefore) override;

 private:
  void eraseLocked(const std::string& id);

  std::mutex mutex_;
  std::unordered_map<std::string, Room> rooms_;
  std::set<RoomKey> order_;  // every room, by creation
};

}  // namespace motorua::server
