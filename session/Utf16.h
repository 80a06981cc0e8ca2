#pragma once
// The UTF-16 view of typed text that the name rules count in: a character beyond U+FFFF is
// two units (a surrogate pair).

#include <string_view>
#include <vector>

namespace motorua {

/// The UTF-16 code units of UTF-8 text; a malformed byte counts as one unit of its own.
std::vector<char16_t> utf16Units(std::string_view utf8);

}  // namespace motorua
