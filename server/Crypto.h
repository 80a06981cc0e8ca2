#pragma once
// Small cryptographic helpers over OpenSSL: random bytes, HMAC-SHA256, constant-time
// comparison, hex; and the platform's base64url.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/core/Base64Url.h"

namespace motorua::server {

/// `n` bytes from the operating system's secure generator.
std::string randomBytes(std::size_t n);
/// `n` random bytes as lower-case hex (2n characters).
std::string randomHex(std::size_t n);
std::string hexEncode(std::string_view bytes);
/// Hex digits of either case, in pairs; anything else is refused.
std::optional<std::string> hexDecode(std::string_view text);
std::string hmacSha256(std::string_view key, std::string_view data);
bool constantTimeEqual(std::string_view a, std::string_view b);
using motorua::base64UrlDecode;
using motorua::base64UrlEncode;

}  // namespace motorua::server
