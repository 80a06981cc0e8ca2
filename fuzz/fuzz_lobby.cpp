// Feeds arbitrary bytes to the lobby's request decoders, the continuation and access tokens and
// the services client's reply decoders. Decoders may refuse, never crash; what they accept must
// hold: names are valid UTF-8, queries stay within their bounds, a page token read back encodes
// to a token that reads the same, and a query runs on a small store without fault.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/services/ServiceProtocol.h"
#include "server/Tokens.h"
#include "server/lobby/Lobby.h"
#include "server/lobby/LobbyRequests.h"
#include "server/lobby/PageToken.h"

using namespace motorua::server;

namespace {

void check(bool ok) {
  if (!ok) std::abort();
}

const std::string kSecret(32, 's');

Lobby& lobby() {
  static MemoryRoomStore store;
  static Lobby lobby(store, kSecret, LobbySettings{}, [] { return std::int64_t(1'000'000); });
  static bool filled = [] {
    for (int i = 0; i < 12; ++i) {
      CreateRoomRequest r;
      r.name = "Sala";
      r.maxPlayers = 1 + i % 4;
      lobby.create("p" + std::to_string(i), r);
    }
    return true;
  }();
  (void)filled;
  return lobby;
}

void decodeBodies(const Json& body) {
  try {
    CreateRoomRequest r = decodeCreateRoom(body);
    check(isValidRoomName(r.name) && isValidUtf8(r.name));
    check(r.maxPlayers >= LobbyLimits::kMinPlayers && r.maxPlayers <= LobbyLimits::kMaxPlayers);
    check(r.data.size() <= LobbyLimits::kDataEntries);
  } catch (const ApiError& e) {
    check(e.status() == 400);
  }
  try {
    QueryRequest q = decodeQuery(body);
    check(q.count >= 1 && q.count <= LobbyLimits::kMaxCount);
    Json page = lobby().query(q);
    check(page["results"].size() <= static_cast<std::size_t>(q.count));
  } catch (const ApiError& e) {
    check(e.status() == 400);
  }
}

void decodeReplies(const Json& reply) {
  using namespace motorua;
  // A reply of the wrong shape throws; nothing else may happen.
  auto tryParse = [&](auto parse) {
    try {
      parse(reply);
    } catch (const std::exception&) {
    }
  };
  tryParse(parseRoom);
  tryParse(parseQueryResponse);
  tryParse(parseJoinAllocation);
  tryParse(parseSignIn);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (data[0] % 4) {
    case 0: {
      Json body = Json::parse(text, nullptr, false);
      if (!body.is_discarded() && body.is_object()) decodeBodies(body);
      break;
    }
    case 1: {
      Json reply = Json::parse(text, nullptr, false);
      if (!reply.is_discarded()) decodeReplies(reply);
      break;
    }
    case 2: {
      static const PageTokens pages(kSecret);
      if (auto cursor = pages.decode(text)) {
        auto again = pages.decode(pages.encode(*cursor));
        check(again && again->last == cursor->last);
      }
      break;
    }
    case 3: {
      static const PlayerTokens tokens(kSecret);
      try {
        check(!tokens.checkAccess(text, 0).empty());
      } catch (const ApiError& e) {
        check(e.status() == 401);
      }
      (void)tokens.checkCredential(text);
      if (isValidRoomName(text)) check(isValidUtf8(text));
      break;
    }
  }
  return 0;
}
