// The JSON value the runner's files go through: what survives a parse and a print, and what a
// damaged or hostile file is refused for.

#include <gtest/gtest.h>

#include <string>

#include "platform/core/Json.h"

namespace motorua {
namespace {

TEST(Json, ParsedTextPrintsBackWithKeyOrderAndNumberKinds) {
  // 18446744073709551615 is 2^64 - 1, above the signed 64-bit range, so it comes back as a rounded
  // double rather than failing. A repeated key keeps its last value.
  const std::pair<const char*, const char*> cases[] = {
      {R"({"zeta": 1, "alpha": [true, null, 2.5, "x"]})",
       R"({"zeta":1,"alpha":[true,null,2.5,"x"]})"},
      {"-7", "-7"},
      {"1.0", "1.0"},
      {"18446744073709551615", "1.8446744073709552e+19"},
      {R"("a\"b\\c\n\u00e9")", R"("a\"b\\c\né")"},
      {R"({"a": 1, "a": 2})", R"({"a":2})"},
      {"[[], {}]", "[[],{}]"},
  };
  for (auto [text, printed] : cases) {
    auto v = Json::parse(text);
    ASSERT_TRUE(v) << text << ": " << v.error();
    EXPECT_EQ(v->dump(), printed) << text;
    // Printing must lose nothing that equality sees, even where the printed text differs from the
    // input.
    auto again = Json::parse(v->dump());
    ASSERT_TRUE(again) << text;
    EXPECT_EQ(again.value(), v.value()) << text;
  }
  // The spelling decides the kind, not the value: 3 is an integer, 3.0 is not.
  auto n = Json::parse(R"([3, 3.0, 3.5e1])");
  ASSERT_TRUE(n);
  EXPECT_TRUE(n->items()[0].isInteger());
  EXPECT_FALSE(n->items()[1].isInteger());
  EXPECT_TRUE(n->items()[1].isNumber());
  EXPECT_EQ(n->items()[2].asNumber(), 35.0);
}

TEST(Json, DamagedOrTooDeepTextIsRefused) {
  // Both strings get matching closers below, so they are well formed and depth alone separates 101
  // levels, refused, from 100, accepted.
  std::string deep(Json::kMaxDepth + 1, '['), fits(Json::kMaxDepth, '[');
  deep += std::string(Json::kMaxDepth + 1, ']');
  fits += std::string(Json::kMaxDepth, ']');
  // Fragments are matched as substrings, so the byte offset itself is not pinned; empty text is
  // only held to the shorter message.
  const std::pair<std::string, std::string> cases[] = {
      {"", "not valid JSON"},
      {R"({"events": [)", "not valid JSON at byte"},
      {"[1,]", "not valid JSON at byte"},
      {R"({"a" 1})", "not valid JSON at byte"},
      {"1 2", "not valid JSON at byte"},
      {"{'a': 1}", "not valid JSON at byte"},
      {deep, "nested deeper than 100 levels"},
  };
  for (auto& [text, fragment] : cases) {
    auto v = Json::parse(text);
    ASSERT_FALSE(v) << text;
    EXPECT_NE(v.error().find(fragment), std::string::npos) << text << ": " << v.error();
  }
  EXPECT_TRUE(Json::parse(fits)) << "exactly the deepest nesting allowed";
}

TEST(Json, BuiltValuesPrintInOrderAndReplaceInvalidUtf8) {
  Json report;
  report.set("frames", 30);
  report.set("time", 0.5);
  // set() must return the stored value, or the push would miss the report. Byte 0xff never occurs
  // in UTF-8 and prints as U+FFFD, the bytes ef bf bd.
  report.set("log", Json::Array{}).push(Json("caf\xff"));
  report.set("frames", 31);  // replaced in place, not appended
  Json sample;
  sample.set("frame", std::uint64_t(2));
  sample.set("missing", "no object");
  report.set("samples", Json::Array{sample, nullptr, false});
  EXPECT_EQ(report.dump(),
            "{\"frames\":31,\"time\":0.5,\"log\":[\"caf\xef\xbf\xbd\"],"
            "\"samples\":[{\"frame\":2,\"missing\":\"no object\"},null,false]}");
  // The argument to dump() is the indent width; without it the output is on one line with no
  // spaces.
  EXPECT_EQ(Json(Json::Array{1, 2}).dump(2), "[\n  1,\n  2\n]");
}

}  // namespace
}  // namespace motorua
