#pragma once
// Small cryptographic helpers over OpenSSL: random bytes, HMAC-SHA256, constant-time
// comparison and unpadded base64url.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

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
std::string base64UrlEncode(std::string_view bytes);
/// Unpadded base64url only; anything else (padding, other alphabets, stray bits) is refused.
std::optional<std::string> base64UrlDecode(std::string_view text);

}  // namespace motorua::server
