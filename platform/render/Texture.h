#pragma once
// Pictures drawn on materials: 8-bit RGBA pixels, decoded once from a PNG in content
// (content/textures/<name>.png) and shared by every material that uses them.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/core/Result.h"

namespace motorua {

struct Texture {
  std::string name;
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgba;  // rows from the top, 4 bytes a pixel

  /// The drawing backend's handle for this texture (0: not uploaded yet).
  mutable std::uint32_t backendSlot = 0;

  /// Pixel (x, y) from the top left, as RGBA bytes.
  const std::uint8_t* pixel(int x, int y) const {
    return rgba.data() + (std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4;
  }
};

/// Decodes an encoded picture (PNG and the other formats stb_image reads); an error names the
/// texture and why.
Result<std::shared_ptr<const Texture>> decodeTexture(std::span<const std::uint8_t> bytes,
                                                     std::string name);

}  // namespace motorua
