#pragma once
// Decoding and bounding the lobby's request bodies. Each decoder takes the parsed body and
// either returns the request or throws ApiError (400) naming what is wrong.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "server/Api.h"
#include "server/lobby/Room.h"

namespace motorua::server {

struct LobbyLimits {
  static constexpr std::size_t kNameBytes = 64;
  static constexpr int kMinPlayers = 1, kMaxPlayers = 16;
  static constexpr std::size_t kDataEntries = 16, kKeyChars = 32, kValueBytes = 512;
  static constexpr int kDefaultCount = 10, kMaxCount = 100;
  static constexpr std::size_t kFilters = 4;
  static constexpr std::size_t kTokenBytes = 512;
};

struct CreateRoomRequest {
  std::string name;
  int maxPlayers = 0;
  bool isPrivate = false;
  std::map<std::string, DataEntry> data;
};

struct QueryRequest {
  int count = LobbyLimits::kDefaultCount;
  std::vector<RoomFilter> filters;
  std::string continuationToken;  // empty: the first page
};

CreateRoomRequest decodeCreateRoom(const Json& body);
QueryRequest decodeQuery(const Json& body);

/// Well-formed UTF-8: no overlong forms, surrogates or code points past U+10FFFF.
bool isValidUtf8(std::string_view text);
/// A room name others will see: 1 to 64 bytes of UTF-8 with at least one visible character,
/// no control, format or bidirectional characters, except the one zero-width space that the
/// game's name field appends at the end.
bool isValidRoomName(std::string_view name);
/// 32 lower-case hex digits, as the lobby makes them.
bool isRoomId(std::string_view id);

}  // namespace motorua::server
