#pragma once
// Sound clips: 16-bit samples loaded once from WAV files in content/.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/core/Result.h"

namespace motorua {

struct AudioClip {
  std::string name;
  int sampleRate = 48000;
  int channels = 1;
  std::vector<std::int16_t> samples;  // interleaved by channel

  std::size_t frames() const { return channels > 0 ? samples.size() / channels : 0; }
  double length() const { return sampleRate > 0 ? static_cast<double>(frames()) / sampleRate : 0; }

  /// The playback backend's handle for this clip (0: not uploaded yet).
  mutable std::uint32_t backendSlot = 0;
};

/// Reads a mono or stereo WAV file.
Result<std::shared_ptr<const AudioClip>> loadWav(const std::string& path, std::string name);

/// Writes samples in -1 ... 1 (interleaved by channel) as a 16-bit WAV file.
Result<void> saveWav(const std::string& path, int sampleRate, int channels,
                     std::span<const float> samples);

}  // namespace motorua
