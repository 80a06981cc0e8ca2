// The lobby's request decoders and room-name rule: tables of accepted and refused inputs.

#include <gtest/gtest.h>

#include "server/lobby/LobbyRequests.h"

namespace motorua::server {
namespace {

TEST(RoomName, AcceptsVisibleTextAndTheTrailingZeroWidthSpaceOnly) {
  struct Case {
    std::string name;
    bool ok;
  };
  const Case cases[] = {
      {"a\u200b", true},  // the game's name field appends U+200B
      {"Pista01\u200b", true},
      {"Pista", true},
      {"a b", true},
      {"\u0141\u00e3o\u00e7", true},
      {"\U0001F3CD", true},
      {std::string(64, 'x'), true},
      {std::string(65, 'x'), false},
      {std::string(63, 'x') + "\u200b", false},  // 66 bytes
      {"", false},
      {"\u200b", false},  // nothing visible
      {"   ", false},
      {" \u3000\u200b", false},
      {"a\u200bb", false},  // zero-width space inside the name
      {"a\u200b\u200b", false},
      {"a\u202eb", false},  // right-to-left override
      {"a\u2066b", false},  // isolate
      {"a\u200fb", false},  // right-to-left mark
      {"a\u200db", false},  // zero-width joiner
      {"a\ufeff", false},
      {"a\u00adb", false},
      {"a\tb", false},
      {"a\nb", false},
      {std::string("a\0b", 3), false},
      {"a\x7f", false},
      {"a\u0085", false},           // C1 control
      {"\xc3", false},              // truncated sequence
      {"\xc0\xaf", false},          // overlong
      {"\xed\xa0\x80", false},      // surrogate
      {"\xf4\x90\x80\x80", false},  // past U+10FFFF
      {"a\U000E0041", false},       // tag character
  };
  // EXPECT rather than ASSERT lets the remaining rows run after a mismatch.
  for (const Case& c : cases) EXPECT_EQ(isValidRoomName(c.name), c.ok) << '"' << c.name << '"';
}

TEST(DecodeCreateRoom, BoundsEveryField) {
  // Apart from the empty object, each body breaks one rule: a missing field, a wrong type, a value
  // out of range, an unknown field or a bad data key. The last key is 34 characters long.
  const char* refused[] = {
      R"({})",
      R"({"maxPlayers": 5})",
      R"({"name": 5, "maxPlayers": 5})",
      R"({"name": "Sala"})",
      R"({"name": "Sala", "maxPlayers": 0})",
      R"({"name": "Sala", "maxPlayers": 17})",
      R"({"name": "Sala", "maxPlayers": "5"})",
      R"({"name": "Sala", "maxPlayers": 5.5})",
      R"({"name": "Sala", "maxPlayers": 5, "isPrivate": "no"})",
      R"({"name": "Sala", "maxPlayers": 5, "hostId": "someone"})",
      R"({"name": "Sala", "maxPlayers": 5, "data": []})",
      R"({"name": "Sala", "maxPlayers": 5, "data": {"a-b": {"value": "x"}}})",
      R"({"name": "Sala", "maxPlayers": 5, "data": {"K": "x"}})",
      R"({"name": "Sala", "maxPlayers": 5, "data": {"K": {"value": 1}}})",
      R"({"name": "Sala", "maxPlayers": 5, "data": {"K": {"value": "x", "visibility": "all"}}})",
      R"({"name": "Sala", "maxPlayers": 5, "data": {"K": {"value": "x", "owner": "me"}}})",
      R"({"name": "Sala", "maxPlayers": 5, "data": {"KEY_THAT_IS_MUCH_TOO_LONG_FOR_US_X": {"value": ""}}})",
  };
  for (const char* body : refused) {
    // EXPECT_THROW would check the type only; catching the error by hand lets the status and kind
    // be compared as well. A body that decodes without throwing reaches ADD_FAILURE, which records
    // the failure and lets the loop go on.
    try {
      decodeCreateRoom(Json::parse(body));
      ADD_FAILURE() << "accepted " << body;
    } catch (const ApiError& e) {
      EXPECT_EQ(e.status(), 400) << body;
      EXPECT_EQ(e.kind(), "bad_request") << body;
    }
  }
  // Seventeen entries, K0 to K16, each well formed by itself, so it is their number that gets
  // refused.
  Json many = {{"name", "Sala"}, {"maxPlayers", 5}, {"data", Json::object()}};
  for (int i = 0; i < 17; ++i) many["data"]["K" + std::to_string(i)] = {{"value", "v"}};
  EXPECT_THROW(decodeCreateRoom(many), ApiError);
  // One value of 513 characters under a valid key.
  Json longValue = {
      {"name", "Sala"}, {"maxPlayers", 5}, {"data", {{"K", {{"value", std::string(513, 'v')}}}}}};
  EXPECT_THROW(decodeCreateRoom(longValue), ApiError);

  auto r = decodeCreateRoom(Json::parse(
      R"({"name": "Sala\u200b", "maxPlayers": 16, "isPrivate": true,
          "data": {"START_KEY": {"value": "c", "visibility": "member"}, "VERSION": {"value": "1.0"}}})"));
  EXPECT_EQ(r.name, "Sala\u200b");
  EXPECT_EQ(r.maxPlayers, 16);
  EXPECT_TRUE(r.isPrivate);
  EXPECT_EQ(r.data.at("START_KEY").visibility, Visibility::Member);
  EXPECT_EQ(r.data.at("VERSION").visibility, Visibility::Public) << "public unless said";
}

TEST(DecodeQuery, DefaultsAndBounds) {
  // No count is given, so the default of 10 shows. The filter value arrives as the string "-1" and
  // comes out as a number.
  auto q = decodeQuery(Json::parse(
      R"({"sampleResults": false, "filters": [{"field": "availableSlots", "op": "gt", "value": "-1"}],
          "order": [{"field": "created", "asc": false}]})"));
  EXPECT_EQ(q.count, 10);
  // An ASSERT, because indexing an empty vector below would be undefined behaviour.
  ASSERT_EQ(q.filters.size(), 1u);
  EXPECT_EQ(q.filters[0].op, FilterOp::Gt);
  EXPECT_EQ(q.filters[0].value, -1);
  EXPECT_TRUE(q.continuationToken.empty());
  // The top of the range; 101 is refused in the table below.
  EXPECT_EQ(decodeQuery(Json::parse(R"({"count": 100})")).count, 100);

  // Several rows are near twins of the accepted query: sampleResults true instead of false,
  // ascending order instead of descending, and -1 as a bare number instead of a string. Filter
  // values must also be numeric to the last character, so "1x" fails, and fourteen nines are
  // refused as too large.
  const char* refused[] = {
      R"({"count": 0})",
      R"({"count": 101})",
      R"({"count": "10"})",
      R"({"sampleResults": true})",
      R"({"filters": {}})",
      R"({"filters": [1]})",
      R"({"filters": [{"field": "name", "op": "eq", "value": "1"}]})",
      R"({"filters": [{"field": "availableSlots", "op": "like", "value": "1"}]})",
      R"({"filters": [{"field": "availableSlots", "op": "gt", "value": -1}]})",
      R"({"filters": [{"field": "availableSlots", "op": "gt", "value": "1x"}]})",
      R"({"filters": [{"field": "availableSlots", "op": "gt", "value": "99999999999999"}]})",
      R"({"order": [{"field": "name"}]})",
      R"({"order": [{"field": "created", "asc": true}]})",
      R"({"order": [{"field": "created"}, {"field": "created"}]})",
      R"({"continuationToken": 5})",
      R"({"page": 2})",
  };
  for (const char* body : refused) EXPECT_THROW(decodeQuery(Json::parse(body)), ApiError) << body;
  // Each filter has an accepted shape, so what is tested is having five of them.
  Json five = {{"filters", Json::array()}};
  for (int i = 0; i < 5; ++i)
    five["filters"].push_back({{"field", "maxPlayers"}, {"op", "ge"}, {"value", "1"}});
  EXPECT_THROW(decodeQuery(five), ApiError);
  // The token is a string as required, but 513 characters are too many.
  EXPECT_THROW(decodeQuery({{"continuationToken", std::string(513, 'a')}}), ApiError);
}

}  // namespace
}  // namespace motorua::server
