#include "platform/audio/AudioClip.h"

#include <sndfile.h>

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
    return Error{"clip \"" + clip->name + "\": not a mono or stereo WAV file"};
  }
  clip->sampleRate = info.samplerate;
  clip->channels = info.channels;
  clip->samples.resize(static_cast<size_t>(info.frames) * static_cast<size_t>(info.channels));
  sf_count_t got = sf_readf_short(f, clip->samples.data(), info.frames);
  sf_close(f);
  clip->samples.resize(static_cast<size_t>(got) * static_cast<size_t>(info.channels));
  return std::shared_ptr<const AudioClip>(clip);
}

}  // namespace motorua
