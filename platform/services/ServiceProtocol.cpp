/*
 * Converts between the structs of ServiceTypes.h and the services' JSON, and prepares the
 * addresses and path segments those calls are sent to. Parsers read required fields with at(),
 * which throws when one is absent, and optional ones with value() or find(). Reply numbers go
 * through integer(), byte strings through fromBase64Url(). No function keeps state between calls,
 * and a bad reply leaves as an exception, so a caller never receives a half-filled struct.
 */
#include "platform/services/ServiceProtocol.h"

#include <cctype>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>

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

// Has no fallback, unlike visibilityName: an unknown name throws, which makes parseRoom fail for
// the whole room instead of guessing who may see the entry.
DataVisibility visibilityOf(const std::string& s) {
  if (s == "member") return DataVisibility::Member;
  if (s == "private") return DataVisibility::Private;
  if (s == "public") return DataVisibility::Public;
  throw std::runtime_error("unknown visibility");
}

Json encodeData(const std::map<std::string, RoomData>& data) {
  // An explicit object, because a default-constructed Json is null: a room without data is sent as
  // {}.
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

// A number that fits T: an integer in T's range, or a finite number in that range, cut to a
// whole one (the relay sends its bind time-out in seconds as a fraction). Anything else (1e97
// seats, a port of 70000) is a bad reply, never a value converted out of its type's range.
template <typename T>
T integer(const Json& v, const char* name) {
  using Limits = std::numeric_limits<T>;
  // Unsigned comes first because is_number_integer() is true for unsigned values too. Read as
  // int64, a number above its maximum would wrap to a negative one before the range check saw it.
  if (v.is_number_unsigned()) {
    if (v.get<std::uint64_t>() <= static_cast<std::uint64_t>(Limits::max()))
      return static_cast<T>(v.get<std::uint64_t>());
  } else if (v.is_number_integer()) {
    auto n = v.get<std::int64_t>();
    if (n >= static_cast<std::int64_t>(Limits::min()) &&
        n <= static_cast<std::int64_t>(Limits::max()))
      return static_cast<T>(n);
  } else if (v.is_number_float()) {
    // Truncation goes toward zero, so 59.7 reads as 59. For a uint16_t the upper bound is 2^16:
    // 65535.9 is cut to 65535 and passes, 65536.0 throws. NaN fails both comparisons and throws as
    // well.
    double d = std::trunc(v.get<double>());
    // Both bounds are powers of two (less one above), so the comparison is exact.
    if (d >= static_cast<double>(Limits::min()) && d < std::ldexp(1.0, Limits::digits))
      return static_cast<T>(d);
  }
  throw std::runtime_error(std::string(name) + " is not a number in range");
}

// The fallback stands in for an absent field only. One that is present but null, a string or out
// of range still throws.
template <typename T>
T integerOr(const Json& j, const char* name, T fallback) {
  auto it = j.find(name);
  return it == j.end() ? fallback : integer<T>(*it, name);
}

// Fills the part that host and join allocations share; JoinAllocation derives from Allocation, so
// both parsers pass their result here. connectionData and expiresIn may be absent and then read as
// "" and 0.
void readAllocation(const Json& j, Allocation& a) {
  a.allocationId = j.at("allocationId").get<std::string>();
  a.connectionType = j.at("connectionType").get<std::string>();
  a.relayHost = j.at("relay").at("host").get<std::string>();
  a.relayPort = integer<std::uint16_t>(j.at("relay").at("port"), "relay port");
  a.pskIdentity = j.at("pskIdentity").get<std::string>();
  a.key = fromBase64Url(j.at("key").get<std::string>());
  a.connectionData = fromBase64Url(j.value("connectionData", ""));
  a.expiresIn = integerOr<int>(j, "expiresIn", 0);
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
  // Arrays made explicitly, so that a query without filters or order sends [] and not null. The
  // token is the one field left out when empty, which asks for the first page.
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
  s.expiresIn = integer<int>(j.at("expiresIn"), "expiresIn");
  // Presence alone is not enough. Empty strings are refused, and so is a lifetime that truncates
  // to nothing: 0.9 seconds has already become 0 here.
  if (s.playerId.empty() || s.accessToken.empty() || s.credential.empty() || s.expiresIn <= 0)
    throw std::runtime_error("incomplete sign-in");
  return s;
}

Room parseRoom(const Json& j) {
  Room r;
  r.id = j.at("id").get<std::string>();
  r.name = j.at("name").get<std::string>();
  r.maxPlayers = integer<int>(j.at("maxPlayers"), "maxPlayers");
  r.playerCount = integer<int>(j.at("playerCount"), "playerCount");
  r.availableSlots = integer<int>(j.at("availableSlots"), "availableSlots");
  r.created = integer<std::int64_t>(j.at("created"), "created");
  // These three fields are optional because query results leave out the host and the players;
  // their defaults are false, "" and an empty list.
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
  // One malformed room throws out of the loop and fails the whole page.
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

ServiceAddress splitAddress(const std::string& url) {
  auto scheme = url.find("://");
  auto slash = scheme == std::string::npos ? std::string::npos : url.find('/', scheme + 3);
  if (slash == std::string::npos) return {url, ""};
  std::string prefix = url.substr(slash);
  while (!prefix.empty() && prefix.back() == '/') prefix.pop_back();
  return {url.substr(0, slash), prefix};
}

std::string pathSegment(const std::string& s) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  // Unsigned, because std::isalnum is undefined for negative values and the shift below must give
  // an index from 0 to 15. '/' is 0x2F, so it becomes "%2F".
  for (unsigned char c : s) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out.push_back(static_cast<char>(c));
    } else {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 15]);
    }
  }
  return out;
}

}  // namespace motorua
