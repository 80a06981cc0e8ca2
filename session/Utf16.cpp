/*
 * Decodes UTF-8 one sequence at a time and writes each code point as one or two UTF-16 units.
 */
#include "session/Utf16.h"

namespace motorua {

std::vector<char16_t> utf16Units(std::string_view s) {
  std::vector<char16_t> out;
  for (std::size_t i = 0; i < s.size();) {
    auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[i + k]); };
    unsigned char c = b(0);
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    // A sequence cut off by the end of the text falls back to a single byte, which also keeps b(k)
    // inside `s`.
    if (i + extra >= s.size()) extra = 0;
    for (int k = 1; k <= extra; ++k)
      if ((b(k) & 0xC0) != 0x80) extra = 0;
    char32_t cp = extra == 0 ? c : c & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) cp = (cp << 6) | (b(k) & 0x3F);
    i += 1 + extra;
    if (cp >= 0x10000) {
      // For example U+1F600 leaves 0xF600, which gives 0xD83D and 0xDE00.
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
  }
  return out;
}

}  // namespace motorua
