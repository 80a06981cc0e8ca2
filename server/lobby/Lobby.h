#pragma once
// The room lobby: creating, listing, joining and leaving rooms, with host-only heartbeat and
// deletion. A room without a heartbeat is hidden after a while and deleted later.

#include <cstdint>
#include <functional>
#include <memory>

#include "server/Api.h"
#include "server/lobby/LobbyRequests.h"
#include "server/lobby/PageToken.h"
#include "server/lobby/RoomStore.h"

namespace motorua::server {

struct LobbySettings {
  std::int64_t hideAfterMs = 30'000;     // without a heartbeat: out of queries and joins
  std::int64_t deleteAfterMs = 300'000;  // without a heartbeat: deleted
};

class Lobby {
 public:
  /// `now` gives Unix milliseconds (a test clock in unit tests).
  Lobby(RoomStore& store, std::string_view secret, LobbySettings settings,
        std::function<std::int64_t()> now);

  Json create(const std::string& caller, const CreateRoomRequest& request);
  Json query(const QueryRequest& request);
  Json joined(const std::string& caller);
  Json join(const std::string& caller, const std::string& roomId);
  void removePlayer(const std::string& caller, const std::string& roomId,
                    const std::string& playerId);
  void deleteRoom(const std::string& caller, const std::string& roomId);
  void heartbeat(const std::string& caller, const std::string& roomId);
  /// Deletes the rooms past the deletion time; how many.
  std::size_t sweep();

  /// The lobby's HTTP calls.
  void registerRoutes(Api& api);

 private:
  enum class View { Query, Member, Host };
  static Json describe(const Room& room, View view);
  bool hidden(const Room& room, std::int64_t now) const;

  RoomStore& store_;
  PageTokens pages_;
  LobbySettings settings_;
  std::function<std::int64_t()> now_;
};

/// Unix milliseconds from the system clock.
std::int64_t unixMillis();

}  // namespace motorua::server
