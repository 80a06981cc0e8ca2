// The client's decoders of the services' replies: numbers that do not fit their field make a bad
// reply, never a value converted out of range. And the addresses it builds its calls from.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <tuple>
#include <utility>

#include "platform/services/ServiceProtocol.h"

namespace motorua {
namespace {

using Json = nlohmann::json;

Json room() {
  return {{"id", "r1"},          {"name", "Sala"},  {"maxPlayers", 5},       {"playerCount", 1},
          {"availableSlots", 4}, {"created", 1000}, {"data", Json::object()}};
}

Json allocation() {
  return {{"allocationId", "a1"},
          {"connectionType", "dtls"},
          {"relay", {{"host", "127.0.0.1"}, {"port", 7781}}},
          {"pskIdentity", "id"},
          {"key", "AAEC"},
          {"expiresIn", 60}};
}

TEST(ServiceReplies, NumbersOutsideTheirFieldAreBadReplies) {
  Room r = parseRoom(room());
  EXPECT_EQ(r.maxPlayers, 5);
  EXPECT_EQ(r.created, 1000);
  Allocation a = parseAllocation(allocation());
  EXPECT_EQ(a.relayPort, 7781);
  EXPECT_EQ(a.expiresIn, 60);
  Json fraction = allocation();
  fraction["expiresIn"] = 0.5;  // the relay's bind time-out is a fraction of seconds
  EXPECT_EQ(parseAllocation(fraction).expiresIn, 0);

  struct Case {
    const char* what;
    Json reply;
    bool isRoom;
  };
  auto roomWith = [](const char* key, Json v) {
    Json j = room();
    j[key] = std::move(v);
    return j;
  };
  auto allocationWith = [](Json port, Json expires) {
    Json j = allocation();
    j["relay"]["port"] = std::move(port);
    j["expiresIn"] = std::move(expires);
    return j;
  };
  const Case cases[] = {
      {"huge float seats", roomWith("maxPlayers", 6.66667e97), true},
      {"huge negative float seats", roomWith("playerCount", -1e300), true},
      {"seats past int", roomWith("availableSlots", 4294967296LL), true},
      {"huge float creation time", roomWith("created", 1e300), true},
      {"creation time past int64", roomWith("created", 18446744073709551615ULL), true},
      {"port past 16 bits", allocationWith(70000, 60), false},
      {"negative port", allocationWith(-1, 60), false},
      {"float port past 16 bits", allocationWith(65536.0, 60), false},
      {"huge float expiry", allocationWith(7781, -1e200), false},
  };
  for (const Case& c : cases) {
    if (c.isRoom)
      EXPECT_THROW(parseRoom(c.reply), std::exception) << c.what;
    else
      EXPECT_THROW(parseAllocation(c.reply), std::exception) << c.what;
  }
}

TEST(ServiceReplies, ASignInWithAnExpiryOutOfRangeIsRefused) {
  Json j = {{"playerId", "p"}, {"accessToken", "t"}, {"credential", "c"}, {"expiresIn", 3600}};
  EXPECT_EQ(parseSignIn(j).expiresIn, 3600);
  for (Json bad : {Json(1e40), Json(-1e300), Json(2147483648LL)}) {
    j["expiresIn"] = bad;
    EXPECT_THROW(parseSignIn(j), std::exception) << bad.dump();
  }
}

// An id from outside (a room, a player, an allocation) is one path segment, whatever it holds.
TEST(ServiceAddresses, AnIdStaysOneSegmentAndTheSettingsUrlSplitsIntoOriginAndPrefix) {
  const std::pair<const char*, const char*> ids[] = {
      {"r-1_a.b~", "r-1_a.b~"}, {"../players/x", "..%2Fplayers%2Fx"}, {"a?b#c d", "a%3Fb%23c%20d"},
      {"%2F", "%252F"},         {"sala\xc3\xa9", "sala%C3%A9"},
  };
  for (auto [id, want] : ids) EXPECT_EQ(pathSegment(id), want) << id;

  const std::tuple<const char*, const char*, const char*> urls[] = {
      {"https://host:7780", "https://host:7780", ""},
      {"https://host:7780/", "https://host:7780", ""},
      {"http://127.0.0.1:1/api/v2//", "http://127.0.0.1:1", "/api/v2"},
      {"host/path", "host/path", ""},  // no scheme: all origin, as httplib is given it
  };
  for (auto [url, origin, prefix] : urls) {
    ServiceAddress a = splitAddress(url);
    EXPECT_EQ(a.origin, origin) << url;
    EXPECT_EQ(a.prefix, prefix) << url;
  }
}

}  // namespace
}  // namespace motorua
