#pragma once
// Signed tokens: the access token that every call carries, the device credential that signs the
// same player in again, and the lobby's continuation tokens. Each kind has its own key derived
// from the program's secret, so a token of one kind is never taken for another.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "server/Api.h"

namespace motorua::server {

class TokenSigner {
 public:
  /// `purpose` separates the kinds ("access", "credential", "page").
  TokenSigner(std::string_view secret, std::string_view purpose);
  /// base64url(payload) "." base64url(HMAC-SHA256).
  std::string sign(const Json& payload) const;
  /// The payload of a token this signer made; nothing for anything else.
  std::optional<Json> verify(std::string_view token) const;

 private:
  std::string key_;
};

struct AccessClaims {
  std::string playerId;
  std::int64_t expires = 0;  // Unix seconds: the last second the token is good for
};

/// Access tokens and credentials; a token is checked against the clock at each call.
class PlayerTokens {
 public:
  static constexpr std::size_t kMaxTokenBytes = 1024;

  explicit PlayerTokens(std::string_view secret, std::int64_t accessSeconds = 24 * 3600);
  std::int64_t accessSeconds() const { return accessSeconds_; }
  std::string issueAccess(const std::string& playerId, std::int64_t now) const;
  std::string issueCredential(const std::string& playerId) const;
  /// The player id of a valid, unexpired access token; throws ApiError 401 otherwise.
  std::string checkAccess(std::string_view token, std::int64_t now) const;
  /// The player id the credential names, or nothing when it was not made here.
  std::optional<std::string> checkCredential(std::string_view credential) const;

 private:
  TokenSigner access_, credential_;
  std::int64_t accessSeconds_;
};

std::int64_t unixNow();

}  // namespace motorua::server
