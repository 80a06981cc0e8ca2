#pragma once
// Unpadded base64url, the text form of keys and signed tokens on the services' wire.

#include <optional>
#include <string>
#include <string_view>

namespace motorua {

std::string base64UrlEncode(std::string_view bytes);
/// Unpadded base64url only; anything else (padding, other alphabets, stray bits) is refused.
std::optional<std::string> base64UrlDecode(std::string_view text);

}  // namespace motorua
