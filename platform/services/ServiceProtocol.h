#pragma once
// The services' addresses and JSON bodies, both ways (see server/PROTOCOL.md). Used inside the
// services client only; a reply that does not have the expected shape throws.

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/services/ServiceTypes.h"

namespace motorua {

/// "https://host:port/prefix" as the origin httplib connects to and the path prefix.
struct ServiceAddress {
  std::string origin, prefix;
};
ServiceAddress splitAddress(const std::string& url);
/// Percent-encodes a path segment, so an id from outside cannot reach another route.
std::string pathSegment(const std::string& s);

struct SignedIn {
  std::string playerId, accessToken, credential;
  int expiresIn = 0;
};

nlohmann::json encodeCreateRoom(const std::string& name, int maxPlayers,
                                const CreateRoomOptions& options);
nlohmann::json encodeQuery(const QueryOptions& options);

SignedIn parseSignIn(const nlohmann::json& reply);
Room parseRoom(const nlohmann::json& reply);
QueryResponse parseQueryResponse(const nlohmann::json& reply);
std::vector<std::string> parseRoomIds(const nlohmann::json& reply);
Allocation parseAllocation(const nlohmann::json& reply);
JoinAllocation parseJoinAllocation(const nlohmann::json& reply);
std::string parseJoinCode(const nlohmann::json& reply);

}  // namespace motorua
