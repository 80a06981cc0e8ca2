// The lobby's rules on the in-memory store with a test clock: who sees which data, keyset
// paging, hiding and deletion without heartbeats, and who may change a room.

#include <gtest/gtest.h>

#include <set>

#include "server/lobby/Lobby.h"

namespace motorua::server {
namespace {

// The tests call the lobby directly, with no HTTP and no waiting: time is a field that they move
// forward by hand. Rooms are made and listed through small helpers, and a refused call is turned
// into text so that its kind and message can be compared in one step. Rooms stay in the store for
// the whole test, so each step builds on the ones before it.
class LobbyRules : public ::testing::Test {
 protected:
  // Milliseconds, so a step of 30'000 is thirty seconds.
  std::int64_t now = 1'700'000'000'000;
  MemoryRoomStore store;
  // The lambda reads now at each call, so changing the field is enough to move the lobby's time.
  // The store is declared earlier because the lobby is built from it.
  Lobby lobby{store, std::string(32, 's'), LobbySettings{}, [this] { return now; }};

  // Gives every room one entry of each visibility, so any view can be checked for what it shows
  // and what it leaves out.
  std::string make(const std::string& host, int maxPlayers = 5, bool isPrivate = false) {
    CreateRoomRequest r;
    r.name = "Sala\u200b";
    r.maxPlayers = maxPlayers;
    r.isPrivate = isPrivate;
    r.data = {{"START_KEY", {"code-123", Visibility::Member}},
              {"VERSION", {"1.0", Visibility::Public}},
              {"HOST_NOTE", {"only-host", Visibility::Private}}};
    return lobby.create(host, r)["id"];
  }
  Json page(const std::string& token = "", int count = 10) {
    QueryRequest q;
    q.count = count;
    q.continuationToken = token;
    return lobby.query(q);
  }
  // Gives "kind: message" for an ApiError and "ok" when nothing is thrown. Any other exception
  // passes through and fails the test.
  static std::string kindOf(const std::function<void()>& call) {
    try {
      call();
    } catch (const ApiError& e) {
      return e.kind() + ": " + e.what();
    }
    return "ok";
  }
};

TEST_F(LobbyRules, EachViewShowsOnlyItsData) {
  std::string id = make("host");
  Json listed = page()["results"][0];
  EXPECT_EQ(listed["id"], id);
  EXPECT_EQ(listed["playerCount"], 1);
  // The host takes a place: 5 - 1 = 4.
  EXPECT_EQ(listed["availableSlots"], 4);
  EXPECT_EQ(listed["data"].size(), 1u);
  EXPECT_EQ(listed["data"]["VERSION"]["value"], "1.0");
  EXPECT_FALSE(listed.contains("players"));
  EXPECT_FALSE(listed.contains("hostId"));
  // The lower-case search finds the host's id, a hostId key and the private value "only-host". It
  // would miss the key HOST_NOTE, which the checks on the data above rule out.
  EXPECT_EQ(listed.dump().find("host"), std::string::npos) << "no player id in a query";

  Json member = lobby.join("guest", id);
  EXPECT_EQ(member["data"]["START_KEY"]["value"], "code-123");
  EXPECT_EQ(member["data"]["VERSION"]["value"], "1.0");
  EXPECT_FALSE(member["data"].contains("HOST_NOTE"));
  EXPECT_EQ(member["players"], Json::array({"host", "guest"}));

  // Joining again gives the host the full view, private entry included, and the count stays at 2.
  Json host = lobby.join("host", id);
  EXPECT_EQ(host["data"]["HOST_NOTE"]["value"], "only-host");
  EXPECT_EQ(host["playerCount"], 2) << "the host joining again takes no slot";

  make("other", 5, /*isPrivate=*/true);
  EXPECT_EQ(page()["results"].size(), 1u) << "private rooms are never listed";
}

TEST_F(LobbyRules, PagesThroughEveryRoomOnceWhileRoomsAreMade) {
  std::set<std::string> made;
  for (int i = 0; i < 25; ++i) {
    made.insert(make("h" + std::to_string(i)));
    // Rooms 0 to 2 share a millisecond, 3 to 5 the next, and so on. Newest first, the second page
    // holds rooms 14 to 6 and one of 5, 4 and 3, so it ends inside a tie: a cursor with the time
    // alone would lose or repeat the other two.
    if (i % 3 == 2) ++now;  // rooms made in the same millisecond are told apart by id
  }
  std::vector<std::string> seen;
  std::string token;
  std::vector<std::size_t> sizes;
  // Kept across the pages, so the order is also checked between the last row of one page and the
  // first of the next.
  Json previous;
  for (int round = 0; round < 5; ++round) {
    Json p = page(token);
    sizes.push_back(p["results"].size());
    for (const Json& r : p["results"]) {
      if (!previous.is_null()) {
        // Pairs compare by time first and by id only when the times are equal. The strict
        // comparison also refuses the same room twice in a row.
        auto older = std::make_pair(r["created"].get<std::int64_t>(), r["id"].get<std::string>());
        auto newer = std::make_pair(previous["created"].get<std::int64_t>(),
                                    previous["id"].get<std::string>());
        EXPECT_LT(older, newer) << "newest first, ties by id";
      }
      previous = r;
      seen.push_back(r["id"]);
    }
    // An empty page must give a usable token too: the last round continues from one and still gets
    // nothing, although newer rooms exist.
    ASSERT_TRUE(p["continuationToken"].is_string());
    ASSERT_FALSE(p["continuationToken"].get<std::string>().empty());
    token = p["continuationToken"];
    now += 5;
    make("late" + std::to_string(round));  // newer than every listed room
  }
  EXPECT_EQ(sizes, (std::vector<std::size_t>{10, 10, 5, 0, 0}));
  EXPECT_EQ(std::set<std::string>(seen.begin(), seen.end()), made);
  EXPECT_EQ(seen.size(), made.size()) << "no room twice";
}

TEST_F(LobbyRules, RefusesForeignAndAlteredContinuationTokens) {
  // Twelve rooms leave two for the second page, which is what the untouched token must still give
  // at the end.
  for (int i = 0; i < 12; ++i) make("h");
  std::string token = page()["continuationToken"];
  // Shares the store, settings and clock, so the secret is the only difference that can make it
  // refuse the token.
  Lobby elsewhere{store, std::string(32, 't'), LobbySettings{}, [this] { return now; }};
  QueryRequest q;
  q.continuationToken = token;
  EXPECT_NE(kindOf([&] { elsewhere.query(q); }), "ok") << "another server's token";
  std::string altered = token;
  altered[4] = altered[4] == 'a' ? 'b' : 'a';
  EXPECT_EQ(kindOf([&] { page(altered); }), "bad_request: the continuation token is not valid");
  EXPECT_EQ(page(token)["results"].size(), 2u);
}

TEST_F(LobbyRules, HidesSilentRoomsAfterThirtySecondsAndDeletesThemLater) {
  std::string id = make("host");
  now += 30'000;
  EXPECT_EQ(page()["results"].size(), 1u) << "30 s exactly is still listed";
  // Starts the silence afresh, so the next step measures 30,001 ms, one more than the limit just
  // accepted, and not 60,001.
  lobby.heartbeat("host", id);
  now += 30'001;
  EXPECT_EQ(page()["results"].size(), 0u);
  EXPECT_EQ(kindOf([&] { lobby.join("guest", id); }),
            "room_not_found: failed to join: lobby not found");
  EXPECT_EQ(lobby.joined("host")["roomIds"], Json::array({id})) << "still there to leave";
  // Hidden is not deleted: the room is out of the list and cannot be joined, but the sweep must
  // leave it alone.
  EXPECT_EQ(lobby.sweep(), 0u);

  lobby.heartbeat("host", id);  // a host back from the background brings it back
  EXPECT_EQ(page()["results"].size(), 1u);
  // Counted from the heartbeat above. The sweep returns the number of rooms it deleted, here 1.
  now += 300'001;
  EXPECT_EQ(lobby.sweep(), 1u);
  EXPECT_EQ(kindOf([&] { lobby.deleteRoom("host", id); }),
            "room_not_found: the room does not exist");
}

TEST_F(LobbyRules, OnlyTheHostChangesTheRoomAndPlayersLeaveThemselves) {
  // Host and guest fill the two places, so a third player is refused as long as both are in.
  std::string id = make("host", 2);
  lobby.join("guest", id);
  struct Case {
    const char* what;
    std::function<void()> call;
    const char* result;
  };
  // The cases share one room and run from top to bottom. The full-room case must come before the
  // guest leaves, and those on a room that is gone must come after the host removes himself.
  const Case cases[] = {
      {"guest heartbeat", [&] { lobby.heartbeat("guest", id); },
       "forbidden: only the room's host may send its heartbeat"},
      {"guest delete", [&] { lobby.deleteRoom("guest", id); },
       "forbidden: only the room's host may delete it"},
      {"guest removes host", [&] { lobby.removePlayer("guest", id, "host"); },
       "forbidden: only the room's host may remove other players"},
      {"outsider removes guest", [&] { lobby.removePlayer("third", id, "guest"); },
       "forbidden: only the room's host may remove other players"},
      {"third joins a full room", [&] { lobby.join("third", id); },
       "room_full: failed to join: lobby is full"},
      {"removing a non-member", [&] { lobby.removePlayer("host", id, "third"); },
       "player_not_found: that player is not in the room"},
      {"join a malformed id", [&] { lobby.join("guest", "../x"); },
       "room_not_found: failed to join: lobby not found"},
      {"join an unknown id", [&] { lobby.join("guest", std::string(32, 'a')); },
       "room_not_found: failed to join: lobby not found"},
      {"guest leaves", [&] { lobby.removePlayer("guest", id, "guest"); }, "ok"},
      {"guest leaves again", [&] { lobby.removePlayer("guest", id, "guest"); },
       "player_not_found: that player is not in the room"},
      {"host removes himself: the room goes", [&] { lobby.removePlayer("host", id, "host"); },
       "ok"},
      {"leaving a room that is gone", [&] { lobby.removePlayer("guest", id, "guest"); },
       "room_not_found: the room does not exist"},
      {"deleting a room that is gone", [&] { lobby.deleteRoom("host", id); },
       "room_not_found: the room does not exist"},
  };
  // The calls happen here, one after another, and not while the table is built.
  for (const Case& c : cases) EXPECT_EQ(kindOf(c.call), c.result) << c.what;
  EXPECT_EQ(lobby.joined("guest")["roomIds"].size(), 0u);
}

}  // namespace
}  // namespace motorua::server
