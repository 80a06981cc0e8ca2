#include "platform/services/ServiceProtocol.h"

#include <optional>
#include <stdexcept>

#include "platform/core/Base64Url.h"

namespace motorua {

namespace {

using Json = nlohmann::json;

const char* visibilityName(DataVisibility v) {
  switch (v) {
    case DataVisibility::Member:
      return "member";
    case DataVisibility::Private:
      return "private";
    default:
      return "public";
  }
}

DataVisibility visibilityOf(const std::string& s) {
  if (s == "member") return DataVisibility::Member;
  if (s == "private") return DataVisibility::Private;
  if (s == "public") return DataVisibility::Public;
  throw std::runtime_error("unknown visibility");
}

Json encodeData(const std::map<std::string, RoomData>& data) {
  Json out = Json::object();
  for (const auto& [key, e] : data)
    out[key] = {{"value", e.value}, {"visibility", visibilityName(e.visibility)}};
  return out;
}

std::string fromBase64Url(const std::string& text) {
  auto bytes = base64UrlDecode(text);
  if (!bytes) throw std::runtime_error("not base64url");
  return *bytes;
}

void readAllocation(const Json& j, Allocation& a) {
  a.allocationId = j.at("allocationId").get<std::string>();
  a.connectionType = j.at("connectionType").get<std::string>();
  a.relayHost = j.at("relay").at("host").get<std::string>();
  a.relayPort = j.at("relay").at("port").get<std::uint16_t>();
  a.pskIdentity = j.at("pskIdentity").get<std::string>();
  a.key = fromBase64Url(j.at("key").get<std::string>());
  a.connectionData = fromBase64Url(j.value("connectionData", ""));
  a.expiresIn = j.value("expiresIn", 0);
}

}  // namespace

Json encodeCreateRoom(const std::string& name, int maxPlayers, const CreateRoomOptions& o) {
  return {{"name", name},
          {"maxPlayers", maxPlayers},
          {"isPrivate", o.isPrivate},
          {"data", encodeData(o.data)}};
}

Json encodeQuery(const QueryOptions& o) {
  Json j = {{"count", o.count}, {"sampleResults", o.sampleResults}};
  Json filters = Json::array();
  for (const QueryFilter& f : o.filters)
    filters.push_back({{"field", f.field}, {"op", f.op}, {"value", f.value}});
  Json order = Json::array();
  for (const QueryOrder& e : o.order) order.push_back({{"field", e.field}, {"asc", e.asc}});
  j["filters"] = std::move(filters);
  j["order"] = std::move(order);
  if (!o.continuationToken.empty()) j["continuationToken"] = o.continuationToken;
  return j;
}

SignedIn parseSignIn(const Json& j) {
  SignedIn s;
  s.playerId = j.at("playerId").get<std::string>();
  s.accessToken = j.at("accessToken").get<std::string>();
  s.credential = j.at("credential").get<std::string>();
  s.expiresIn = j.at("expiresIn").get<int>();
  if (s.playerId.empty() || s.accessToken.empty() || s.credential.empty() || s.expiresIn <= 0)
    throw std::runtime_error("incomplete sign-in");
  return s;
}

Room parseRoom(const Json& j) {
  Room r;
  r.id = j.at("id").get<std::string>();
  r.name = j.at("name").get<std::string>();
  r.maxPlayers = j.at("maxPlayers").get<int>();
  r.playerCount = j.at("playerCount").get<int>();
  r.availableSlots = j.at("availableSlots").get<int>();
  r.created = j.at("created").get<std::int64_t>();
  r.isPrivate = j.value("isPrivate", false);
  r.hostId = j.value("hostId", "");
  if (auto p = j.find("players"); p != j.end()) r.players = p->get<std::vector<std::string>>();
  for (auto it = j.at("data").begin(); it != j.at("data").end(); ++it)
    r.data[it.key()] = {it.value().at("value").get<std::string>(),
                        visibilityOf(it.value().at("visibility").get<std::string>())};
  return r;
}

QueryResponse parseQueryResponse(const Json& j) {
  QueryResponse q;
  for (const Json& r : j.at("results")) q.results.push_back(parseRoom(r));
  q.continuationToken = j.at("continuationToken").get<std::string>();
  return q;
}

std::vector<std::string> parseRoomIds(const Json& j) {
  return j.at("roomIds").get<std::vector<std::string>>();
}

Allocation parseAllocation(const Json& j) {
  Allocation a;
  readAllocation(j, a);
  return a;
}

JoinAllocation parseJoinAllocation(const Json& j) {
  JoinAllocation a;
  readAllocation(j, a);
  a.hostConnectionData = fromBase64Url(j.value("hostConnectionData", ""));
  return a;
}

std::string parseJoinCode(const Json& j) {
  return j.at("joinCode").get<std::string>();
}

}  // namespace motorua
