// The lobby and sign-in of the real motorua-services over HTTP: tokens, rights, what a query
// may show, paging, bounds, hiding and the sign-in limit.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

#include "server/Crypto.h"
#include "server/Tokens.h"
#include "server/tests/ServiceCalls.h"

namespace motorua::server {
namespace {

namespace fs = std::filesystem;
using motorua::test::ServicesProcess;
using nlohmann::json;

// Each test runs a server process of its own, signs players in over HTTP and checks the status,
// error kind and body of the replies. The fixture supplies a scratch directory, the launcher and
// two request bodies, one that makes a room and one that lists rooms. Rooms stay in the server
// between calls, so the order inside a test matters: later checks count what earlier calls made or
// failed to make. A second process started in the same test gets the same directory, which the
// restart test at the end relies on.
class LobbyService : public ::testing::Test {
 protected:
  motorua::test::ScratchDir scratch{
      "motorua-lobby-" +
      std::string(::testing::UnitTest::GetInstance()->current_test_info()->name())};
  // Refers into scratch, so it has to stay declared after it: members are initialised in the order
  // of their declaration.
  const fs::path& dir = scratch.path;

  // A failed start is recorded with EXPECT because ASSERT cannot be used in a function that
  // returns a value. The caller gets the process object either way and the test goes on.
  std::unique_ptr<ServicesProcess> start(std::vector<std::string> args = {}) {
    auto s = std::make_unique<ServicesProcess>(MOTORUA_SERVICES_BINARY, dir.string(), args);
    EXPECT_TRUE(s->started()) << s->firstLine();
    return s;
  }
  // Holds one data entry for each visibility, so a reply can be checked for exactly the share it
  // shows. The default name ends in a zero-width space, which the server must accept there and
  // give back unchanged.
  static json room(const std::string& name = "Sala\u200b", int maxPlayers = 5) {
    return {{"name", name},
            {"maxPlayers", maxPlayers},
            {"isPrivate", false},
            {"data",
             {{"START_KEY", {{"value", "JOIN-CODE-7Q"}, {"visibility", "member"}}},
              {"HOST_ONLY", {{"value", "PRIVATE-NOTE"}, {"visibility", "private"}}},
              {"VERSION", {{"value", "1.0"}, {"visibility", "public"}}}}}};
  }
  // The filter asks for more than -1 free slots, which a full room meets too (0 > -1), so the
  // filter drops no room for being full. The order is newest first.
  static json listing(const std::string& token = "") {
    json q = {{"sampleResults", false},
              {"filters", {{{"field", "availableSlots"}, {"op", "gt"}, {"value", "-1"}}}},
              {"order", {{{"field", "created"}, {"asc", false}}}}};
    // The first page is asked for by leaving the field out, not by sending an empty token.
    if (!token.empty()) q["continuationToken"] = token;
    return q;
  }
};

TEST_F(LobbyService, RefusesCallsWithoutAValidTokenOfTheirOwn) {
  auto server = start();
  ServiceCalls api(*server);
  Player host = api.signIn(), other = api.signIn();
  ASSERT_FALSE(host.token.empty());
  ASSERT_NE(host.id, other.id);

  // With the server's own secret the test can issue a token that is wrong in its age alone.
  std::ifstream secretFile(server->secretFile());
  std::string hex;
  secretFile >> hex;
  PlayerTokens sameSecret(*hexDecode(hex)), otherSecret(std::string(32, 'x'));
  // Issued 86,401 seconds ago, one second more than a day. The signature is good, so the answer
  // must be token_expired and not unauthorized.
  std::string expired = sameSecret.issueAccess(host.id, unixNow() - 24 * 3600 - 1);
  std::string forged = otherSecret.issueAccess(host.id, unixNow());
  std::string tampered = host.token;
  // Picks a letter that differs from the one in place, so the token changes whatever it held
  // there.
  tampered[3] = tampered[3] == 'A' ? 'B' : 'A';
  struct Case {
    const char* what;
    std::string token;
    const char* kind;
  };
  const Case cases[] = {
      {"none", "", "unauthorized"},
      {"forged with another secret", forged, "unauthorized"},
      {"tampered", tampered, "unauthorized"},
      {"expired", expired, "token_expired"},
      {"a credential instead of a token", host.credential, "unauthorized"},
      {"garbage", "not.a.token", "unauthorized"},
  };
  // Both a POST with a body and a plain GET are tried, so the token check is seen on more than one
  // route.
  for (const Case& c : cases) {
    Reply r = api.call("POST", "/v1/lobby/rooms", c.token, room());
    EXPECT_EQ(r.status, 401) << c.what;
    EXPECT_EQ(r.kind(), c.kind) << c.what;
    EXPECT_EQ(api.call("GET", "/v1/lobby/joined", c.token).status, 401) << c.what;
  }
  // Asked once after all the cases: a room made by any of the refused calls would still be listed
  // here.
  EXPECT_TRUE(
      api.call("POST", "/v1/lobby/rooms/query", host.token, listing()).body["results"].empty())
      << "no room was made by a refused call";

  // The caller is the token's player, whatever the body says.
  Reply made = api.call("POST", "/v1/lobby/rooms", other.token, room());
  ASSERT_EQ(made.status, 200);
  EXPECT_EQ(made.body["hostId"], other.id);
  // A body that names a hostId is refused with 400, even though the token is valid; the field is
  // not quietly ignored.
  json claim = room();
  claim["hostId"] = host.id;
  EXPECT_EQ(api.call("POST", "/v1/lobby/rooms", other.token, claim).status, 400);
  std::string id = made.body["id"];
  // The room belongs to other, so here the player called host is the outsider. The refused calls
  // come first, and the 204 at the end shows that none of them removed the room.
  EXPECT_EQ(api.call("POST", "/v1/lobby/rooms/" + id + "/heartbeat", host.token).kind(),
            "forbidden");
  EXPECT_EQ(api.call("DELETE", "/v1/lobby/rooms/" + id, host.token).kind(), "forbidden");
  EXPECT_EQ(api.call("DELETE", "/v1/lobby/rooms/" + id, expired).status, 401);
  EXPECT_EQ(api.call("DELETE", "/v1/lobby/rooms/" + id, other.token).status, 204);
}

TEST_F(LobbyService, HostClientAndQueryEachSeeTheirOwnShare) {
  auto server = start();
  ServiceCalls api(*server);
  Player host = api.signIn(), guest = api.signIn(), third = api.signIn(), stranger = api.signIn();
  // Two places: the host takes one and the guest the other, so the third player's join below meets
  // a full room.
  Reply made = api.call("POST", "/v1/lobby/rooms", host.token, room("Sala\u200b", 2));
  ASSERT_EQ(made.status, 200) << made.message();
  std::string id = made.body["id"];
  EXPECT_EQ(made.body["name"], "Sala\u200b") << "the trailing zero-width space is kept";
  EXPECT_EQ(made.body["players"], json::array({host.id}));

  Reply joined = api.call("POST", "/v1/lobby/rooms/" + id + "/join", guest.token);
  ASSERT_EQ(joined.status, 200);
  EXPECT_EQ(joined.body["data"]["START_KEY"]["value"], "JOIN-CODE-7Q");
  EXPECT_EQ(joined.body["data"]["VERSION"]["value"], "1.0");
  EXPECT_FALSE(joined.body["data"].contains("HOST_ONLY")) << "private data is the host's";
  // The create reply is the host's own view, so it does carry the private entry that the guest's
  // join reply lacks.
  EXPECT_EQ(made.body["data"]["HOST_ONLY"]["value"], "PRIVATE-NOTE");

  Reply listed = api.call("POST", "/v1/lobby/rooms/query", stranger.token, listing());
  ASSERT_EQ(listed.status, 200);
  ASSERT_EQ(listed.body["results"].size(), 1u);
  json row = listed.body["results"][0];
  EXPECT_EQ(row["id"], id);
  EXPECT_EQ(row["name"], "Sala\u200b");
  EXPECT_EQ(row["maxPlayers"], 2);
  EXPECT_EQ(row["playerCount"], 2);
  EXPECT_EQ(row["data"]["VERSION"]["value"], "1.0");
  // Searches the whole reply as text, so a secret or a player id is found under whatever key it
  // might appear.
  std::string text = listed.body.dump();
  for (const std::string& secret :
       {std::string("JOIN-CODE-7Q"), std::string("PRIVATE-NOTE"), host.id, guest.id})
    EXPECT_EQ(text.find(secret), std::string::npos) << "a query shows " << secret;

  Reply full = api.call("POST", "/v1/lobby/rooms/" + id + "/join", third.token);
  EXPECT_EQ(full.status, 409);
  EXPECT_NE(full.message().find("lobby is full"), std::string::npos) << full.message();
  // An id of 32 characters that no room has. The message must speak of joining, as the one for a
  // full room does.
  Reply missing =
      api.call("POST", "/v1/lobby/rooms/" + std::string(32, '0') + "/join", third.token);
  EXPECT_EQ(missing.status, 404);
  EXPECT_NE(missing.message().find("join"), std::string::npos) << missing.message();
  // An empty id in the path still counts as a room that is not there, and gets room_not_found.
  EXPECT_EQ(api.call("POST", "/v1/lobby/rooms//join", third.token).kind(), "room_not_found");

  EXPECT_EQ(api.call("GET", "/v1/lobby/joined", guest.token).body["roomIds"], json::array({id}));
  // The guest tries to remove the host while both are in the room, so the refusal rests on rights
  // and not on a missing player.
  EXPECT_EQ(api.call("DELETE", "/v1/lobby/rooms/" + id + "/players/" + host.id, guest.token).kind(),
            "forbidden");
  EXPECT_EQ(api.call("DELETE", "/v1/lobby/rooms/" + id + "/players/" + guest.id, host.token).status,
            204)
      << "the host may remove others";
  EXPECT_EQ(api.call("DELETE", "/v1/lobby/rooms/" + id + "/players/" + host.id, host.token).status,
            204);
  Reply gone = api.call("DELETE", "/v1/lobby/rooms/" + id, host.token);
  EXPECT_EQ(gone.status, 404) << "removing the host deleted the room";
  EXPECT_EQ(gone.kind(), "room_not_found");
  EXPECT_TRUE(api.call("GET", "/v1/lobby/joined", host.token).body["roomIds"].empty());
}

TEST_F(LobbyService, PagesTwentyFiveRoomsTenAtATimeWhileRoomsAreMade) {
  auto server = start();
  ServiceCalls api(*server);
  Player host = api.signIn(), reader = api.signIn();
  // Ids made go into a set, ids seen into a vector that keeps repeats. Equal sets and a count of
  // 25 together prove that each room came exactly once.
  std::set<std::string> made;
  for (int i = 0; i < 25; ++i)
    made.insert(api.call("POST", "/v1/lobby/rooms", host.token, room("Sala" + std::to_string(i)))
                    .body["id"]
                    .get<std::string>());
  std::vector<std::string> seen;
  std::vector<std::size_t> sizes;
  std::string token;
  // 25 rooms give pages of 10, 10 and 5; the fourth round asks beyond the end and must get an
  // empty page.
  for (int round = 0; round < 4; ++round) {
    Reply page = api.call("POST", "/v1/lobby/rooms/query", reader.token, listing(token));
    ASSERT_EQ(page.status, 200) << page.message();
    sizes.push_back(page.body["results"].size());
    for (const json& r : page.body["results"]) seen.push_back(r["id"]);
    token = page.body["continuationToken"];
    // Even the empty last page carries a token, and the altered copy below is made from it.
    ASSERT_FALSE(token.empty());
    // The new room goes to the front of the newest-first list. Paging by row number would then
    // shift by one and show the tenth room again at the top of the second page.
    api.call("POST", "/v1/lobby/rooms", host.token, room("Nova" + std::to_string(round)));
  }
  EXPECT_EQ(sizes, (std::vector<std::size_t>{10, 10, 5, 0}));
  EXPECT_EQ(seen.size(), 25u) << "no room twice";
  EXPECT_EQ(std::set<std::string>(seen.begin(), seen.end()), made) << "none missing";

  std::string altered = token;
  altered[1] = altered[1] == 'x' ? 'y' : 'x';
  EXPECT_EQ(api.call("POST", "/v1/lobby/rooms/query", reader.token, listing(altered)).kind(),
            "bad_request");
}

TEST_F(LobbyService, RefusesOutOfBoundsBodies) {
  auto server = start();
  ServiceCalls api(*server);
  Player p = api.signIn();
  const json bad[] = {
      room(""),
      room("a\u200bb"),
      room("a\u202eb"),
      room(std::string(65, 'n')),
      room("Sala", 0),
      room("Sala", 17),
      {{"name", "Sala"}, {"maxPlayers", 5}, {"data", {{"K", {{"value", std::string(600, 'v')}}}}}},
  };
  for (const json& body : bad) {
    Reply r = api.call("POST", "/v1/lobby/rooms", p.token, body);
    EXPECT_EQ(r.status, 400) << body.dump();
    EXPECT_EQ(r.kind(), "bad_request") << body.dump();
  }
  EXPECT_EQ(api.call("POST", "/v1/lobby/rooms/query", p.token, {{"count", 101}}).status, 400);
  // An array is valid JSON but not the object a query needs, so it must give 400 too.
  EXPECT_EQ(api.call("POST", "/v1/lobby/rooms/query", p.token, json::array()).status, 400);
  // None of the refused bodies may have left a room behind.
  EXPECT_TRUE(
      api.call("POST", "/v1/lobby/rooms/query", p.token, listing()).body["results"].empty());
}

TEST_F(LobbyService, SilentRoomsLeaveTheListAndAreDeletedLater) {
  auto server = start({"--room-hide-after", "1", "--room-delete-after", "2"});
  ServiceCalls api(*server);
  Player host = api.signIn(), guest = api.signIn();
  std::string kept = api.call("POST", "/v1/lobby/rooms", host.token, room("Viva")).body["id"];
  std::string silent = api.call("POST", "/v1/lobby/rooms", host.token, room("Muda")).body["id"];
  // The first room is silent for about half a second at a time, under its limit of one second. The
  // other passes both the hiding time and the deletion time.
  for (int i = 0; i < 6; ++i) {  // 3 s with heartbeats for one room only
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(api.call("POST", "/v1/lobby/rooms/" + kept + "/heartbeat", host.token).status, 204);
  }
  Reply page = api.call("POST", "/v1/lobby/rooms/query", guest.token, listing());
  ASSERT_EQ(page.body["results"].size(), 1u);
  EXPECT_EQ(page.body["results"][0]["id"], kept);
  Reply join = api.call("POST", "/v1/lobby/rooms/" + silent + "/join", guest.token);
  EXPECT_NE(join.message().find("join"), std::string::npos);
  // A room that is merely hidden would still appear among its host's joined rooms, so its absence
  // here shows the deletion.
  EXPECT_EQ(api.call("GET", "/v1/lobby/joined", host.token).body["roomIds"], json::array({kept}))
      << "the silent room was deleted";
}

TEST_F(LobbyService, SignInKeepsThePlayerAndIsLimitedPerAddress) {
  // The sign-ins below are counted one by one, so adding or removing one moves the limit: first,
  // again, a new player, the bad credential and the fifth use it up, and the sixth gets 429.
  auto server = start({"--sign-ins-per-minute", "5"});
  ServiceCalls api(*server);
  Player first = api.signIn();
  ASSERT_FALSE(first.id.empty());
  EXPECT_EQ(first.id.size(), 32u);
  Player again = api.signIn(first.credential);
  EXPECT_EQ(again.id, first.id) << "the credential signs the same player in";
  EXPECT_NE(api.signIn().id, first.id);
  // An access token does not pass as a credential. The refused attempt still uses up the fourth of
  // the five sign-ins.
  Reply bad = api.call("POST", "/v1/auth/anonymous", "", {{"credential", first.token}});
  EXPECT_EQ(bad.kind(), "invalid_credential");
  Reply spent = api.call("POST", "/v1/auth/anonymous", "", json::object());
  EXPECT_EQ(spent.status, 200) << "the fifth";
  Reply limited = api.call("POST", "/v1/auth/anonymous", "", json::object());
  EXPECT_EQ(limited.status, 429);
  EXPECT_EQ(limited.kind(), "rate_limited");
  EXPECT_EQ(api.call("GET", "/v1/lobby/joined", first.token).status, 200)
      << "signed-in players go on";

  // Stopped before the search, so the log it reads includes what was written on the way out.
  server->stop();
  for (const std::string& line : server->lines())
    for (const std::string& secret : {first.token, first.credential, again.token})
      EXPECT_EQ(line.find(secret), std::string::npos) << "the log shows a secret: " << line;
}

TEST_F(LobbyService, ACredentialOutlivesARestartWithTheSameSecret) {
  // Declared outside the block so that the player outlives the first server, which is gone before
  // the second one starts on the same directory.
  Player first;
  {
    auto server = start();
    ServiceCalls api(*server);
    first = api.signIn();
  }
  auto server = start();
  ServiceCalls api(*server);
  EXPECT_EQ(api.signIn(first.credential).id, first.id);
  // The access token issued by the first process is accepted by the second as well, with no new
  // sign-in for it.
  EXPECT_EQ(api.call("GET", "/v1/lobby/joined", first.token).status, 200);
}

}  // namespace
}  // namespace motorua::server
