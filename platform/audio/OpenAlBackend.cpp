#include "platform/audio/OpenAlBackend.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"

namespace motorua {

namespace {

// OpenAL is right-handed; game space has z forward, so z flips on the way in.
void alVec(Vec3 v, ALfloat out[3]) {
  out[0] = v.x, out[1] = v.y, out[2] = -v.z;
}

struct Voice {
  const AudioSource* owner = nullptr;  // nullptr: free
  ALuint source = 0;
  std::uint64_t serial = 0;
};

}  // namespace

struct OpenAlBackend::Impl {
  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;
  LPALCRENDERSAMPLESSOFT renderSamples = nullptr;
  std::vector<Voice> voices;
  std::vector<ALuint> buffers;
  std::vector<const AudioClip*> bufferClips;

  ~Impl() {
    if (context) {
      alcMakeContextCurrent(context);
      for (auto& v : voices)
        if (v.source) alDeleteSources(1, &v.source);
      if (!buffers.empty()) alDeleteBuffers(static_cast<ALsizei>(buffers.size()), buffers.data());
      alcMakeContextCurrent(nullptr);
      alcDestroyContext(context);
    }
    if (device) alcCloseDevice(device);
  }

  ALuint buffer(const AudioClip& clip) {
    if (clip.backendSlot > 0 && clip.backendSlot <= buffers.size() &&
        bufferClips[clip.backendSlot - 1] == &clip)
      return buffers[clip.backendSlot - 1];
    ALuint b = 0;
    alGenBuffers(1, &b);
    alBufferData(b, clip.channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, clip.samples.data(),
                 static_cast<ALsizei>(clip.samples.size() * 2), clip.sampleRate);
    buffers.push_back(b);
    bufferClips.push_back(&clip);
    clip.backendSlot = static_cast<std::uint32_t>(buffers.size());
    return b;
  }

  Voice& voiceFor(const AudioSource& s) {
    for (auto& v : voices)
      if (v.owner == &s) return v;
    for (auto& v : voices)
      if (!v.owner) {
        v.owner = &s;
        v.serial = 0;
        return v;
      }
    Voice v;
    v.owner = &s;
    alGenSources(1, &v.source);
    voices.push_back(v);
    return voices.back();
  }

  void update(const AudioWorld& world) {
    alcMakeContextCurrent(context);
    if (const AudioListener* l = world.listener()) {
      const Transform& t = l->transform();
      ALfloat p[3], o[6];
      alVec(t.position(), p);
      alVec(t.forward(), o);
      alVec(t.up(), o + 3);
      alListenerfv(AL_POSITION, p);
      alListenerfv(AL_ORIENTATION, o);
    }
    for (const AudioSource* s : world.sources()) {
      if (!s->clip()) continue;
      Voice& v = voiceFor(*s);
      ALint state = AL_INITIAL;
      alGetSourcei(v.source, AL_SOURCE_STATE, &state);
      if (s->playSerial() != v.serial && s->state() != AudioSource::State::Stopped) {
        // A play call since the last frame: start the clip over.
        alSourceStop(v.source);
        alSourcei(v.source, AL_BUFFER, static_cast<ALint>(buffer(*s->clip())));
        alSourceRewind(v.source);
        v.serial = s->playSerial();
        state = AL_INITIAL;
      }
      alSourcef(v.source, AL_GAIN, world.effectiveGain(*s));
      alSourcef(v.source, AL_PITCH, std::clamp(s->pitch, 0.01f, 8.0f));
      alSourcei(v.source, AL_LOOPING, s->loop ? AL_TRUE : AL_FALSE);
      if (s->spatialBlend > 0.5f) {
        ALfloat p[3];
        alVec(s->transform().position(), p);
        alSourcei(v.source, AL_SOURCE_RELATIVE, AL_FALSE);
        alSourcefv(v.source, AL_POSITION, p);
        alSourcef(v.source, AL_REFERENCE_DISTANCE, std::max(s->minDistance, 0.01f));
        alSourcef(v.source, AL_MAX_DISTANCE, std::max(s->maxDistance, s->minDistance));
      } else {
        alSourcei(v.source, AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(v.source, AL_POSITION, 0, 0, 0);
      }
      switch (s->state()) {
        case AudioSource::State::Playing:
          // Start a fresh clip or resume a paused one; a clip that ended on the device
          // a moment before the clock noticed is left to end.
          if (state == AL_INITIAL || state == AL_PAUSED) alSourcePlay(v.source);
          break;
        case AudioSource::State::Paused:
          if (state == AL_PLAYING) alSourcePause(v.source);
          break;
        case AudioSource::State::Stopped:
          if (state == AL_PLAYING || state == AL_PAUSED) alSourceStop(v.source);
          break;
      }
    }
  }

  void forget(const AudioSource& s) {
    for (auto& v : voices)
      if (v.owner == &s) {
        alcMakeContextCurrent(context);
        alSourceStop(v.source);
        alSourcei(v.source, AL_BUFFER, 0);
        v.owner = nullptr;
      }
  }
};

OpenAlBackend::OpenAlBackend(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
OpenAlBackend::~OpenAlBackend() = default;

Result<std::unique_ptr<OpenAlBackend>> OpenAlBackend::openDefault() {
  auto impl = std::make_unique<Impl>();
  impl->device = alcOpenDevice(nullptr);
  if (!impl->device) return Error{"no audio output device"};
  impl->context = alcCreateContext(impl->device, nullptr);
  if (!impl->context || !alcMakeContextCurrent(impl->context))
    return Error{"the audio device refused a context"};
  alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
  return std::unique_ptr<OpenAlBackend>(new OpenAlBackend(std::move(impl)));
}

Result<std::unique_ptr<OpenAlBackend>> OpenAlBackend::openLoopback(int sampleRate) {
  if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback"))
    return Error{"OpenAL has no loopback device"};
  auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
      alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
  auto impl = std::make_unique<Impl>();
  impl->renderSamples =
      reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
  if (!open || !impl->renderSamples) return Error{"OpenAL has no loopback device"};
  impl->device = open(nullptr);
  if (!impl->device) return Error{"the loopback device did not open"};
  const ALCint attrs[] = {ALC_FORMAT_CHANNELS_SOFT,
                          ALC_STEREO_SOFT,
                          ALC_FORMAT_TYPE_SOFT,
                          ALC_FLOAT_SOFT,
                          ALC_FREQUENCY,
                          sampleRate,
                          ALC_HRTF_SOFT,
                          ALC_FALSE,
                          0};
  impl->context = alcCreateContext(impl->device, attrs);
  if (!impl->context || !alcMakeContextCurrent(impl->context))
    return Error{"the loopback device refused stereo float at " + std::to_string(sampleRate)};
  alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
  return std::unique_ptr<OpenAlBackend>(new OpenAlBackend(std::move(impl)));
}

void OpenAlBackend::update(const AudioWorld& world) {
  impl_->update(world);
}

void OpenAlBackend::forget(const AudioSource& source) {
  impl_->forget(source);
}

void OpenAlBackend::render(float* out, int frames) {
  if (!impl_->renderSamples) {
    std::fill(out, out + 2 * frames, 0.0f);
    return;
  }
  impl_->renderSamples(impl_->device, out, frames);
}

}  // namespace motorua
