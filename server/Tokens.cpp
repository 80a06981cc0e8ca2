/*
 * Makes and checks tokens whose JSON payload is signed with HMAC-SHA256. PlayerTokens keeps two
 * TokenSigners with different purposes: access tokens carry the player "p" and the expiry "e",
 * credentials carry only "p" and so do not expire. No issued token is recorded; a check uses only
 * the key, the token and, for access, the time passed in.
 */
#include "server/Tokens.h"

#include <chrono>

#include "server/Crypto.h"

namespace motorua::server {

// Changing this text or a purpose changes the key, and tokens issued before stop verifying.
TokenSigner::TokenSigner(std::string_view secret, std::string_view purpose)
    : key_(hmacSha256(secret, "motorua-services token key: " + std::string(purpose))) {}

std::string TokenSigner::sign(const Json& payload) const {
  std::string body = base64UrlEncode(payload.dump());
  return body + "." + base64UrlEncode(hmacSha256(key_, body));
}

std::optional<Json> TokenSigner::verify(std::string_view token) const {
  auto dot = token.find('.');
  if (dot == std::string_view::npos) return std::nullopt;
  std::string_view body = token.substr(0, dot);
  auto mac = base64UrlDecode(token.substr(dot + 1));
  // The MAC covers the encoded body, so it is checked before anything is decoded or parsed.
  if (!mac || !constantTimeEqual(*mac, hmacSha256(key_, body))) return std::nullopt;
  auto text = base64UrlDecode(body);
  if (!text) return std::nullopt;
  // The false turns parse exceptions off; bad text comes back as a discarded value.
  Json payload = Json::parse(*text, nullptr, false);
  if (payload.is_discarded() || !payload.is_object()) return std::nullopt;
  return payload;
}

PlayerTokens::PlayerTokens(std::string_view secret, std::int64_t accessSeconds)
    : access_(secret, "access"), credential_(secret, "credential"), accessSeconds_(accessSeconds) {}

std::string PlayerTokens::issueAccess(const std::string& playerId, std::int64_t now) const {
  return access_.sign({{"p", playerId}, {"e", now + accessSeconds_}});
}

std::string PlayerTokens::issueCredential(const std::string& playerId) const {
  return credential_.sign({{"p", playerId}});
}

std::string PlayerTokens::checkAccess(std::string_view token, std::int64_t now) const {
  std::optional<Json> claims;
  if (token.size() <= kMaxTokenBytes) claims = access_.verify(token);
  // On a non-const object, [] adds a null for a missing key, so an absent claim fails the type
  // test.
  if (!claims || !(*claims)["p"].is_string() || !(*claims)["e"].is_number_integer())
    throw ApiError(401, "unauthorized", "the access token is not valid");
  // "e" is the last whole second the token is good for: issued in second `now`, perhaps at its
  // very end, it is good through second now + lifetime, never less than its lifetime.
  if ((*claims)["e"].get<std::int64_t>() < now)
    throw ApiError(401, "token_expired", "the access token has expired; sign in again");
  return (*claims)["p"].get<std::string>();
}

std::optional<std::string> PlayerTokens::checkCredential(std::string_view credential) const {
  if (credential.size() > kMaxTokenBytes) return std::nullopt;
  auto claims = credential_.verify(credential);
  if (!claims || !(*claims)["p"].is_string()) return std::nullopt;
  return (*claims)["p"].get<std::string>();
}

std::int64_t unixNow() {
  return std::chrono::duration_cast<std::chrono::seconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

}  // namespace motorua::server
