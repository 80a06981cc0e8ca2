/*
 * Turns a listing cursor into a signed JSON token and back, with one field for the creation time
 * and one for the room id, both left out for the end of the list.
 */
#include "server/lobby/PageToken.h"

#include "server/lobby/LobbyRequests.h"

namespace motorua::server {

std::string PageTokens::encode(const PageCursor& c) const {
  Json j = Json::object();
  if (c.last) {
    j["c"] = c.last->created;
    j["i"] = c.last->id;
  }
  return signer_.sign(j);
}

std::optional<PageCursor> PageTokens::decode(std::string_view token) const {
  if (token.size() > LobbyLimits::kTokenBytes) return std::nullopt;
  auto j = signer_.verify(token);
  if (!j) return std::nullopt;
  PageCursor c;
  auto created = j->find("c"), id = j->find("i");
  bool hasCreated = created != j->end(), hasId = id != j->end();
  // Both fields or neither: an empty object is the end cursor, half a key is none.
  if (hasCreated != hasId) return std::nullopt;
  if (hasCreated) {
    if (!created->is_number_integer() || !id->is_string() || !isRoomId(id->get<std::string>()))
      return std::nullopt;
    c.last = RoomKey{created->get<std::int64_t>(), id->get<std::string>()};
  }
  return c;
}

}  // namespace motorua::server
