#include "platform/math/Utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace motorua {
namespace {

using namespace std::string_view_literals;

// Byte lengths: "é" U+00E9 = C3 A9 (2), "€" U+20AC = E2 82 AC (3), "😀" U+1F600 = F0 9F 98 80 (4).

TEST(Utf8Truncate, LeavesShortTextsAlone) {
  EXPECT_EQ(utf8Truncate("", 0), "");
  EXPECT_EQ(utf8Truncate("hello", 5), "hello");
  EXPECT_EQ(utf8Truncate("hello", 100), "hello");
  EXPECT_EQ(utf8Truncate("hello", 3), "hel");
  EXPECT_EQ(utf8Truncate("hello", 0), "");
}

TEST(Utf8Truncate, CutsBeforeACharacterThatWouldNotFit) {
  struct Case {
    std::string_view text;
    std::size_t maxBytes;
    std::string_view expected;
  };
  const Case cases[] = {
      // 2-byte character at the boundary.
      {"abc\xC3\xA9", 4, "abc"},
      {"abc\xC3\xA9", 5, "abc\xC3\xA9"},
      {"\xC3\xA9\xC3\xA9", 3, "\xC3\xA9"},
      // 3-byte character: one or two of its bytes would fit; neither is kept.
      {"ab\xE2\x82\xAC!", 3, "ab"},
      {"ab\xE2\x82\xAC!", 4, "ab"},
      {"ab\xE2\x82\xAC!", 5, "ab\xE2\x82\xAC"},
      // 4-byte character.
      {"a\xF0\x9F\x98\x80z", 1, "a"},
      {"a\xF0\x9F\x98\x80z", 2, "a"},
      {"a\xF0\x9F\x98\x80z", 4, "a"},
      {"a\xF0\x9F\x98\x80z", 5, "a\xF0\x9F\x98\x80"},
      {"\xF0\x9F\x98\x80", 3, ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(utf8Truncate(c.text, c.maxBytes), c.expected) << c.maxBytes;
  }
}

TEST(Utf8Truncate, FitsTheReplicatedTextCapacities) {
  // A player name: 28 ASCII letters then "é" needs 30 bytes; 29 keeps the letters only.
  std::string name(28, 'n');
  name += "\xC3\xA9";
  EXPECT_EQ(utf8Truncate(name, kText32Capacity), std::string(28, 'n'));
  std::string fits(27, 'n');
  fits += "\xC3\xA9";  // exactly 29 bytes
  EXPECT_EQ(utf8Truncate(fits, kText32Capacity), fits);

  // A chat line of 170 euro signs (510 bytes) keeps 169 of them (507 bytes).
  std::string chat;
  for (int i = 0; i < 170; ++i) chat += "\xE2\x82\xAC";
  std::string_view cut = utf8Truncate(chat, kText512Capacity);
  EXPECT_EQ(cut.size(), 507u);
  EXPECT_TRUE(isValidUtf8(cut));
  std::string chat2(507, 'x');
  chat2 += "\xF0\x9F\x98\x80";  // 511 bytes: the emoji does not fit in 509
  EXPECT_EQ(utf8Truncate(chat2, kText512Capacity).size(), 507u);
}

TEST(Utf8Truncate, EveryCutOfAValidTextIsTheLongestValidPrefix) {
  const std::string_view text =
      "R\xC3\xA9o \xE2\x82\xAC 1 \xF0\x9F\x98\x80\xF0\x9F\x98\x80 \xC3\xA9!"sv;
  ASSERT_TRUE(isValidUtf8(text));
  for (std::size_t max = 0; max <= text.size() + 1; ++max) {
    std::string_view cut = utf8Truncate(text, max);
    EXPECT_LE(cut.size(), max);
    EXPECT_EQ(cut, text.substr(0, cut.size())) << max;
    EXPECT_TRUE(isValidUtf8(cut)) << max;
    if (cut.size() < text.size()) {
      // The next character starts right after the cut and would not have fitted.
      std::size_t next = cut.size() + 1;
      while (next < text.size() && (static_cast<unsigned char>(text[next]) & 0xC0) == 0x80) {
        ++next;
      }
      EXPECT_GT(next, max) << max;
    }
  }
}

TEST(Utf8Truncate, CountsMalformedBytesAsSingleCharacters) {
  EXPECT_EQ(utf8Truncate("\xFF"
                         "abc",
                         2),
            "\xFF"
            "a");
  EXPECT_EQ(utf8Truncate("ab\xE2\x82", 3), "ab\xE2");  // a cut-off sequence is malformed
  EXPECT_EQ(utf8Truncate("a\x80\x80"
                         "b",
                         3),
            "a\x80\x80");
}

TEST(IsValidUtf8, AcceptsWellFormedTextOnly) {
  struct Case {
    std::string_view text;
    bool valid;
  };
  const Case cases[] = {
      {""sv, true},
      {"plain ascii"sv, true},
      {"a\0b"sv, true},
      {"\xC3\xA9"sv, true},
      {"\xE2\x82\xAC"sv, true},
      {"\xF0\x9F\x98\x80"sv, true},
      {"\xF4\x8F\xBF\xBF"sv, true},  // U+10FFFF, the last code point
      {"\xEF\xBF\xBD"sv, true},      // U+FFFD
      {"\x80"sv, false},             // stray continuation byte
      {"\xC3"sv, false},             // cut short
      {"\xE2\x82"sv, false},
      {"\xF0\x9F\x98"sv, false},
      {"\xC3("sv, false},     // lead byte without its continuation
      {"\xC0\xAF"sv, false},  // overlong "/"
      {"\xC1\xBF"sv, false},
      {"\xE0\x80\xAF"sv, false},      // overlong in three bytes
      {"\xF0\x80\x80\xAF"sv, false},  // overlong in four bytes
      {"\xED\xA0\x80"sv, false},      // surrogate U+D800
      {"\xED\xBF\xBF"sv, false},      // surrogate U+DFFF
      {"\xF4\x90\x80\x80"sv, false},  // U+110000
      {"\xF5\x80\x80\x80"sv, false},
      {"\xFF"sv, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(isValidUtf8(c.text), c.valid) << ::testing::PrintToString(std::string(c.text));
  }
}

}  // namespace
}  // namespace motorua
