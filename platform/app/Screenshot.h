#pragma once
// Reads the current framebuffer back and writes it as a PNG (front end only).

#include <string>

#include "platform/core/Result.h"

namespace motorua {

/// Writes the `width` x `height` pixels of the bound framebuffer to `path` as RGB PNG.
Result<void> writeFramebufferPng(const std::string& path, int width, int height);

}  // namespace motorua
