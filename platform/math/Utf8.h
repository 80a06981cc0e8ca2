#pragma once
// UTF-8 helpers for the fixed-capacity texts the game replicates (player names, chat).

#include <cstddef>
#include <string_view>

namespace motorua {

/// Usable bytes of the 32-byte and 512-byte replicated texts (the rest is their length
/// prefix and terminator).
inline constexpr std::size_t kText32Capacity = 29;
inline constexpr std::size_t kText512Capacity = 509;

/// True for well-formed UTF-8: no stray or missing continuation bytes, no overlong forms,
/// no surrogates (U+D800 ... U+DFFF), nothing above U+10FFFF.
bool isValidUtf8(std::string_view text);

/// The longest prefix of `text` that fits in maxBytes without splitting a character. A
/// malformed byte counts as a one-byte character of its own, so a valid text always gives a
/// valid prefix and an invalid one is cut the same way (check it with isValidUtf8 when it
/// comes from outside). The result views `text`'s storage.
std::string_view utf8Truncate(std::string_view text, std::size_t maxBytes);

}  // namespace motorua
