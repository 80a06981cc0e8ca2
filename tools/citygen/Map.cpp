/*
 * Paints a square top-down picture of the city and returns it as PNG bytes. Each pixel's centre is
 * turned into a world position and passed to `colour`, which tests the city bounds, then the
 * blocks, and otherwise takes the point as road. The blocks must already have their kinds and
 * forecourts.
 */
#include "tools/citygen/Map.h"

#include <stb/stb_image_write.h>

#include <algorithm>
#include <array>

namespace motorua::citygen {

std::string mapImage(const Params& p_, const std::vector<Block>& blocks_) {
  const int n = p_.mapPixels;
  const Rect city = p_.bounds();
  const double per = p_.mapMetres / n, cx = city.cx(), cz = city.cz();
  std::vector<unsigned char> px(static_cast<size_t>(n) * n * 3);
  auto colour = [&](double x, double z) -> std::array<unsigned char, 3> {
    if (!city.contains(x, z)) return {46, 70, 40};
    for (const Block& b : blocks_) {
      if (!b.rect.contains(x, z)) continue;
      // Tested before the sidewalk band, because the forecourt reaches the block's edge.
      if (b.kind == BlockKind::Station && b.forecourt.contains(x, z)) return {120, 120, 126};
      Rect inner{b.rect.x0 + p_.sidewalk, b.rect.z0 + p_.sidewalk, b.rect.x1 - p_.sidewalk,
                 b.rect.z1 - p_.sidewalk};
      if (!inner.contains(x, z)) return {176, 172, 164};
      switch (b.kind) {
        case BlockKind::Square:
          return {150, 178, 120};
        case BlockKind::Sunken:
          return {84, 84, 90};
        case BlockKind::Station:
          return {200, 80, 60};
        default:
          return {214, 190, 150};
      }
    }
    return {64, 64, 70};  // road
  };
  for (int row = 0; row < n; ++row)
    for (int col = 0; col < n; ++col) {
      // Row 0 is north: with n = 4 and 10 metres per pixel, rows 0 and 3 lie 15 above and below
      // the centre.
      double x = cx + (col + 0.5 - n / 2.0) * per, z = cz + (n / 2.0 - row - 0.5) * per;
      auto c = colour(x, z);
      std::copy(c.begin(), c.end(), px.begin() + (static_cast<size_t>(row) * n + col) * 3);
    }
  std::string out;
  stbi_write_png_to_func(
      [](void* ctx, void* data, int size) {
        static_cast<std::string*>(ctx)->append(static_cast<const char*>(data),
                                               static_cast<size_t>(size));
      },
      &out, n, n, 3, px.data(), n * 3);
  return out;
}

}  // namespace motorua::citygen
