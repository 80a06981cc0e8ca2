/*
 * Copies the bound framebuffer's pixels into memory and encodes them as a PNG, handing each
 * failure back as an Error.
 */
#include "platform/app/Screenshot.h"

#include <stb/stb_image_write.h>

#include <cstdint>
#include <vector>

#include "platform/render/GlApi.h"

namespace motorua {

Result<void> writeFramebufferPng(const std::string& path, int width, int height) {
  if (width <= 0 || height <= 0) return Error{"screenshot: the window has no pixels"};
  const size_t row = static_cast<size_t>(width) * 3;
  std::vector<std::uint8_t> pixels(row * static_cast<size_t>(height));
  // Rows are packed without padding; GL's default alignment of 4 would stretch a 5-pixel row from
  // 15 to 16 bytes and overrun the buffer.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
  if (glGetError() != GL_NO_ERROR) return Error{"screenshot: reading the framebuffer failed"};
  // GL rows run bottom to top; PNG rows top to bottom.
  stbi_flip_vertically_on_write(1);
  if (!stbi_write_png(path.c_str(), width, height, 3, pixels.data(), static_cast<int>(row)))
    return Error{"screenshot: cannot write " + path};
  return {};
}

}  // namespace motorua
