#pragma once
// What the online services exchange with the game: rooms and their queries, relay
// allocations, and the outcome of a plain HTTP GET.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace motorua {

enum class DataVisibility { Public, Member, Private };

struct RoomData {
  std::string value;
  DataVisibility visibility = DataVisibility::Public;
};

/// A lobby room as the caller may see it: a query shows public data and no player ids.
struct Room {
  std::string id;
  std::string name;
  int maxPlayers = 0;
  int playerCount = 0;
  int availableSlots = 0;
  bool isPrivate = false;
  std::string hostId;                // "" in query results
  std::vector<std::string> players;  // empty in query results
  std::int64_t created = 0;          // Unix milliseconds
  std::map<std::string, RoomData> data;
};

struct CreateRoomOptions {
  bool isPrivate = false;
  std::map<std::string, RoomData> data;
};

struct QueryFilter {
  std::string field = "availableSlots";  // or "maxPlayers"
  std::string op = "gt";                 // eq ne lt le gt ge
  std::string value = "-1";              // a decimal integer
};

struct QueryOrder {
  std::string field = "created";
  bool asc = false;
};

struct QueryOptions {
  int count = 10;
  bool sampleResults = false;
  std::vector<QueryFilter> filters;
  std::vector<QueryOrder> order;
  std::string continuationToken;  // "" for the first page
};

struct QueryResponse {
  std::vector<Room> results;
  std::string continuationToken;  // never empty: at the end it yields an empty page
};

/// A relay allocation: where the relay is and the pre-shared key that admits this peer.
struct Allocation {
  std::string allocationId;
  std::string connectionType;  // "dtls"
  std::string relayHost;
  std::uint16_t relayPort = 0;
  std::string pskIdentity;
  std::string key;             // raw bytes
  std::string connectionData;  // raw bytes
  int expiresIn = 0;           // seconds left to bind (host allocations)
};

struct JoinAllocation : Allocation {
  std::string hostConnectionData;  // raw bytes
};

struct HttpGetResult {
  enum class Outcome { Success, ConnectionError, ProtocolError, DataProcessingError };
  Outcome outcome = Outcome::ConnectionError;
  int status = 0;     // the HTTP status when one came
  std::string error;  // what went wrong, for the log
};

}  // namespace motorua
