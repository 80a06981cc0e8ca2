// The texture generator and its checked-in textures never drift apart, and each picture shows
// both of its colours.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "platform/render/Texture.h"
#include "testkit/Content.h"
#include "tools/texgen/TexGen.h"

namespace {

namespace fs = std::filesystem;

TEST(TexGen, RegeneratingGivesTheCheckedInTexturesInBothTheirColours) {
  auto files = motorua::texgen::generate(motorua::test::readText(MOTORUA_TEXTURE_PARAMS));
  ASSERT_TRUE(files.ok()) << files.error();
  // The count is fixed, so adding or removing a texture in the parameters means changing it here
  // too.
  ASSERT_EQ(files.value().size(), 13u) << "four patterns and nine part pictures";
  for (auto& [path, bytes] : files.value()) {
    // The encoded bytes are compared, not the pixels, so a change in the PNG encoder or its
    // settings fails here even if the pictures look the same.
    ASSERT_TRUE(motorua::test::readText(fs::path(MOTORUA_CONTENT_DIR) / path) == bytes)
        << path << ": run motorua_texgen";
    auto t = motorua::decodeTexture(
        {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}, path);
    ASSERT_TRUE(t.ok()) << t.error();
    const auto& tex = *t.value();
    const int side = path.find("/pecas/") != std::string::npos ? 32 : 64;  // part pictures
    EXPECT_EQ(tex.width, side) << path;
    EXPECT_EQ(tex.height, side) << path;
    // Both colours cover a good part of it: as many pixels as the corner's, and others.
    const auto* corner = tex.pixel(0, 0);
    int same = 0, other = 0;
    for (int y = 0; y < tex.height; ++y)
      for (int x = 0; x < tex.width; ++x)
        (std::equal(corner, corner + 4, tex.pixel(x, y)) ? same : other)++;
    // More than a twentieth of the pixels is needed on each side: over 204 of the 4096 in a
    // 64-pixel picture, over 51 of the 1024 in a part picture.
    EXPECT_GT(same, side * side / 20) << path;
    EXPECT_GT(other, side * side / 20) << path;
  }
}

TEST(TexGen, BadParametersAreRefusedWithTheFileAndTheReason) {
  // Each row holds parameters and the text the error must contain, with the file name where one
  // texture is at fault. Colours are checked before shapes and pattern names, so the first two
  // texture rows need valid colours to reach the check they are meant for.
  struct Case {
    const char* params;
    const char* why;
  } cases[] = {
      {"[]", "not a JSON object"},
      {R"({"textures": [{"file": "a.png", "pattern": "zigzag", "colors": [[0,0,0],[1,1,1]]}]})",
       "a.png: \"pattern\""},
      {R"({"textures": [{"file": "a.png", "pattern": "rects", "colors": [[0,0,0],[1,1,1]]}]})",
       "a.png: \"rects\""},
      {R"({"textures": [{"file": "a.png", "pattern": "dots", "colors": [[0,0,2],[1,1,1]]}]})",
       "a.png: \"colors\""},
      {R"({"size": 2, "textures": []})", "\"size\""},
  };
  for (const Case& c : cases) {
    auto r = motorua::texgen::generate(c.params);
    ASSERT_FALSE(r.ok()) << c.params;
    EXPECT_NE(r.error().find(c.why), std::string::npos) << r.error();
  }
}

TEST(Textures, ADamagedPictureIsRefused) {
  const std::uint8_t junk[] = {1, 2, 3, 4, 5, 6, 7, 8};
  // The name passed to the decoder must come back in the error, so that a report says which
  // picture failed.
  auto t = motorua::decodeTexture(junk, "junk");
  ASSERT_FALSE(t.ok());
  EXPECT_NE(t.error().find("junk"), std::string::npos);
}

}  // namespace
