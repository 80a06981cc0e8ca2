#pragma once
// Continuation tokens: where a listing stopped (the last room's creation time and id), signed
// so that a client can hand it back but not make or change one.

#include <optional>
#include <string>
#include <string_view>

#include "server/Tokens.h"
#include "server/lobby/Room.h"

namespace motorua::server {

/// Rooms are listed newest first; a cursor is the last room listed, or the end of the list,
/// which yields empty pages for good (rooms made later are newer, so they come before it).
struct PageCursor {
  std::optional<RoomKey> last;  // unset: the end
};

class PageTokens {
 public:
  explicit PageTokens(std::string_view secret) : signer_(secret, "page") {}
  std::string encode(const PageCursor& cursor) const;
  /// The cursor of a token made here; nothing for anything else.
  std::optional<PageCursor> decode(std::string_view token) const;

 private:
  TokenSigner signer_;
};

}  // namespace motorua::server
