/*
 * Moves sound between WAV files and 16-bit samples through libsndfile. Loading yields a shared
 * clip that callers see as const; saving takes float samples and converts them itself. Both return
 * an Error when the file cannot be opened, and close an opened file before returning.
 */
#include "platform/audio/AudioClip.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace motorua {

Result<std::shared_ptr<const AudioClip>> loadWav(const std::string& path, std::string name) {
  SF_INFO info{};
  SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
  if (!f) return Error{"clip \"" + name + "\": " + sf_strerror(nullptr)};
  auto clip = std::make_shared<AudioClip>();
  clip->name = std::move(name);
  if ((info.format & SF_FORMAT_TYPEMASK) != SF_FORMAT_WAV || info.channels < 1 ||
      info.channels > 2 || info.samplerate <= 0) {
    sf_close(f);
    // The name was moved into the clip above, so the message reads it from there.
    return Error{"clip \"" + clip->name + "\": not a mono or stereo WAV file"};
  }
  clip->sampleRate = info.samplerate;
  clip->channels = info.channels;
  clip->samples.resize(static_cast<size_t>(info.frames) * static_cast<size_t>(info.channels));
  sf_count_t got = sf_readf_short(f, clip->samples.data(), info.frames);
  sf_close(f);
  // The frames read can fall short of the header's count; trimming drops the zeros left by the
  // first resize.
  clip->samples.resize(static_cast<size_t>(got) * static_cast<size_t>(info.channels));
  return std::shared_ptr<const AudioClip>(clip);
}

Result<void> saveWav(const std::string& path, int sampleRate, int channels,
                     std::span<const float> samples) {
  SF_INFO info{};
  info.samplerate = sampleRate;
  info.channels = channels;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!f) return Error{path + ": " + sf_strerror(nullptr)};
  // Full scale maps to 32767 with rounding, as the clips' own samples were made.
  std::vector<short> pcm(samples.size());
  // Out-of-range input is clamped, so -1 gives -32767 and -32768 is never written; 0.5 gives
  // 16384.
  for (size_t i = 0; i < samples.size(); ++i)
    pcm[i] = static_cast<short>(std::lround(std::clamp(samples[i], -1.0f, 1.0f) * 32767.0f));
  const auto n = static_cast<sf_count_t>(pcm.size());
  const bool ok = sf_write_short(f, pcm.data(), n) == n;
  sf_close(f);
  if (!ok) return Error{path + ": could not write every sample"};
  return {};
}

}  // namespace motorua
