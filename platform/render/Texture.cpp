/*
 * Turns encoded picture bytes into a shared, read-only Texture.
 */
#include "platform/render/Texture.h"

#include <stb/stb_image.h>

#include <climits>

namespace motorua {

Result<std::shared_ptr<const Texture>> decodeTexture(std::span<const std::uint8_t> bytes,
                                                     std::string name) {
  // stb takes the length as an int, so larger inputs are refused before the cast below.
  if (bytes.empty() || bytes.size() > std::size_t(INT_MAX))
    return Error{"texture \"" + name + "\": no picture"};
  int w = 0, h = 0, channels = 0;
  // Asking for 4 channels makes stb convert to RGBA, which fixes the copied size.
  stbi_uc* px = stbi_load_from_memory(bytes.data(), int(bytes.size()), &w, &h, &channels, 4);
  if (!px) return Error{"texture \"" + name + "\": " + stbi_failure_reason()};
  auto t = std::make_shared<Texture>();
  t->name = std::move(name);
  t->width = w;
  t->height = h;
  t->rgba.assign(px, px + std::size_t(w) * std::size_t(h) * 4);
  stbi_image_free(px);
  return std::shared_ptr<const Texture>(std::move(t));
}

}  // namespace motorua
