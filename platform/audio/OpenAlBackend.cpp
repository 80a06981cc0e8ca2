/*
 * Mirrors the world's sources and engines onto OpenAL sources, once per update() call. Clips are
 * uploaded whole and kept in a buffer cache, while engines stream through short queues that pump()
 * refills, from the mixer thread on the default device and from render() on the loopback one. The
 * stream list and the scratch buffers that fill() writes through are shared between threads under
 * streamsLock; voices and clip buffers are used without a lock by the calling thread. OpenAL calls
 * act on the current context, so update(), forget() and render() select it before they touch a
 * source.
 */
#include "platform/audio/OpenAlBackend.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/EngineSound.h"
#include "platform/core/GameObject.h"

namespace motorua {

namespace {

// OpenAL is right-handed; game space has z forward, so z flips on the way in.
void alVec(Vec3 v, ALfloat out[3]) {
  out[0] = v.x, out[1] = v.y, out[2] = -v.z;
}

// A forgotten voice keeps its OpenAL source and waits here for the next owner; serial is the play
// call it last started.
struct Voice {
  const AudioSource* owner = nullptr;  // nullptr: free
  ALuint source = 0;
  std::uint64_t serial = 0;
};

// An engine's voice streaming through a queue of short buffers.
constexpr int kStreamBuffers = 4;
// The queue holds 4 × 512 = 2048 frames, so a changed input is heard up to about 43 ms late at 48
// kHz.
constexpr int kStreamFrames = 512;  // about 11 ms at 48 kHz; four of them stay queued

struct Stream {
  const EngineSound* owner = nullptr;
  std::shared_ptr<EngineVoice> voice;  // kept alive here while the mixing side renders it
  ALuint source = 0;
  std::array<ALuint, kStreamBuffers> buffers{};
};

// The blend picks one of two modes and does not mix them: 0.5 is still flat, anything above it is
// placed in the world.
void setPlacement(ALuint source, float spatialBlend, Vec3 position, float minDistance,
                  float maxDistance) {
  if (spatialBlend > 0.5f) {
    ALfloat p[3];
    alVec(position, p);
    alSourcei(source, AL_SOURCE_RELATIVE, AL_FALSE);
    alSourcefv(source, AL_POSITION, p);
    // The clamped inverse model gives reference / (reference + rolloff × (distance − reference)):
    // with a reference of 2 and the default rolloff of 1, a source 4 away plays at half gain. The
    // floor keeps a zero minDistance from cancelling the numerator.
    alSourcef(source, AL_REFERENCE_DISTANCE, std::max(minDistance, 0.01f));
    alSourcef(source, AL_MAX_DISTANCE, std::max(maxDistance, minDistance));
  } else {
    // Relative to the listener and at the origin, the source stays on the listener's head wherever
    // that moves, so distance does not weaken it.
    alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSource3f(source, AL_POSITION, 0, 0, 0);
  }
}

}  // namespace

struct OpenAlBackend::Impl {
  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;
  // Stays null on the default device, which is how render() tells the two kinds apart.
  LPALCRENDERSAMPLESSOFT renderSamples = nullptr;
  std::vector<Voice> voices;
  std::vector<ALuint> buffers;
  // Parallel to buffers: entry i is the clip whose samples buffers[i] holds. Both lists change
  // together.
  std::vector<const AudioClip*> bufferClips;
  int rate = 48000;
  // Engine streams: the game thread adds and drops them, the mixing side refills them. The
  // lock guards the list only; the engines' inputs reach their voices without it.
  std::mutex streamsLock;
  std::vector<Stream> streams;
  // Scratch space of fill(), reused for each buffer and so written only with streamsLock held once
  // the mixer runs.
  std::vector<float> mono = std::vector<float>(kStreamFrames);
  std::vector<std::int16_t> pcm = std::vector<std::int16_t>(kStreamFrames);
  std::thread mixer;
  std::atomic<bool> stopMixer{false};

  ~Impl() {
    // The thread must be gone before the streams it refills are deleted, and destroying a joinable
    // std::thread would end the program. A loopback backend has no thread to join.
    if (mixer.joinable()) {
      stopMixer = true;
      mixer.join();
    }
    // An open that failed halfway leaves the context, or both pointers, null; the destructor then
    // releases just what exists.
    if (context) {
      alcMakeContextCurrent(context);
      for (auto& st : streams) dropStream(st);
      // Sources go before buffers, because OpenAL refuses to delete a buffer that a source still
      // uses.
      for (auto& v : voices)
        if (v.source) alDeleteSources(1, &v.source);
      if (!buffers.empty()) alDeleteBuffers(static_cast<ALsizei>(buffers.size()), buffers.data());
      alcMakeContextCurrent(nullptr);
      alcDestroyContext(context);
    }
    if (device) alcCloseDevice(device);
  }

  // Slots count from 1, so 0 means not uploaded and slot 3 is buffers[2]. The slot is stored in
  // the clip itself, so the address check catches a number that does not belong to this list; such
  // a clip is uploaded anew.
  ALuint buffer(const AudioClip& clip) {
    if (clip.backendSlot > 0 && clip.backendSlot <= buffers.size() &&
        bufferClips[clip.backendSlot - 1] == &clip)
      return buffers[clip.backendSlot - 1];
    ALuint b = 0;
    alGenBuffers(1, &b);
    // The size is in bytes: a quarter second of mono at 48 kHz is 12000 samples, 24000 bytes.
    alBufferData(b, clip.channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, clip.samples.data(),
                 static_cast<ALsizei>(clip.samples.size() * 2), clip.sampleRate);
    buffers.push_back(b);
    bufferClips.push_back(&clip);
    clip.backendSlot = static_cast<std::uint32_t>(buffers.size());
    return b;
  }

  // Looks for the source's own voice, then a free one, then makes one. The reference holds until
  // the next call, which may grow the vector.
  Voice& voiceFor(const AudioSource& s) {
    for (auto& v : voices)
      if (v.owner == &s) return v;
    for (auto& v : voices)
      if (!v.owner) {
        v.owner = &s;
        // Without the reset, a new owner whose serial equals the old owner's would look as if its
        // play call had already started.
        v.serial = 0;
        return v;
      }
    Voice v;
    v.owner = &s;
    alGenSources(1, &v.source);
    voices.push_back(v);
    return voices.back();
  }

  // ---- engine streams ----

  void fill(Stream& st, ALuint buffer) {
    // Advances the voice by one buffer, so buffers must be filled in the order they will be heard.
    // The clamp keeps the rounding below within 16 bits: 1.0 becomes 32767 and −1.0 becomes
    // −32767.
    st.voice->render(mono.data(), kStreamFrames);
    for (int i = 0; i < kStreamFrames; ++i)
      pcm[i] = static_cast<std::int16_t>(std::lround(std::clamp(mono[i], -1.0f, 1.0f) * 32767.0f));
    alBufferData(buffer, AL_FORMAT_MONO16, pcm.data(), kStreamFrames * 2, rate);
  }

  void openStream(Stream& st) {
    alGenSources(1, &st.source);
    alGenBuffers(kStreamBuffers, st.buffers.data());
    for (ALuint b : st.buffers) fill(st, b);
    alSourceQueueBuffers(st.source, kStreamBuffers, st.buffers.data());
    alSourcePlay(st.source);
  }

  void dropStream(Stream& st) {
    // Stopping and then detaching takes the queued buffers off the source; until then they count
    // as in use and could not be deleted.
    alSourceStop(st.source);
    alSourcei(st.source, AL_BUFFER, 0);
    alDeleteSources(1, &st.source);
    alDeleteBuffers(kStreamBuffers, st.buffers.data());
  }

  /// Refills every buffer the device has played; restarts a stream that ran dry. Needs the lock.
  void pump() {
    for (auto& st : streams) {
      ALint processed = 0;
      alGetSourcei(st.source, AL_BUFFERS_PROCESSED, &processed);
      for (; processed > 0; --processed) {
        ALuint b = 0;
        // Buffers come off in the order they were played and go back at the end, so the queue
        // returns to four.
        alSourceUnqueueBuffers(st.source, 1, &b);
        fill(st, b);
        alSourceQueueBuffers(st.source, 1, &b);
      }
      ALint state = AL_PLAYING;
      alGetSourcei(st.source, AL_SOURCE_STATE, &state);
      // A source that has played its whole queue stops by itself and stays stopped even when new
      // buffers arrive.
      if (state != AL_PLAYING) alSourcePlay(st.source);
    }
  }

  // Runs under the lock from lookup to placement, so the mixing side sees a stream either complete
  // or not at all.
  void updateEngines(const AudioWorld& world) {
    std::lock_guard lock(streamsLock);
    for (const EngineSound* e : world.engines()) {
      auto it = std::find_if(streams.begin(), streams.end(),
                             [&](const Stream& st) { return st.owner == e; });
      if (it == streams.end() || it->voice != e->voice()) {
        e->voice()->prepare(rate);  // on this thread, before the mixing side sees it
        if (it == streams.end()) {
          streams.push_back({e, e->voice(), 0, {}});
          openStream(streams.back());
          // push_back may have moved the elements, which leaves the old iterator invalid.
          it = streams.end() - 1;
        } else {
          // Swaps the voice but keeps the source and queue: buffers already filled by the old
          // voice play out first.
          it->voice = e->voice();
        }
      }
      setPlacement(it->source, e->spatialBlend, e->transform().position(), e->minDistance,
                   e->maxDistance);
    }
  }

  void startMixer() {
    // The lock's scope ends before the sleep, so the game thread can get in between refills. A
    // pass about every 4 ms leaves room within one buffer of 11 ms.
    mixer = std::thread([this] {
      while (!stopMixer) {
        {
          std::lock_guard lock(streamsLock);
          pump();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(4));
      }
    });
  }

  void forget(const EngineSound& e) {
    std::lock_guard lock(streamsLock);
    alcMakeContextCurrent(context);
    for (auto it = streams.begin(); it != streams.end(); ++it)
      if (it->owner == &e) {
        // Taking the lock above means the mixer is not in the middle of refilling this stream. The
        // loop must end after the erase, which invalidates the iterator.
        dropStream(*it);
        streams.erase(it);
        return;
      }
  }

  void update(const AudioWorld& world) {
    alcMakeContextCurrent(context);
    updateEngines(world);
    if (const AudioListener* l = world.listener()) {
      const Transform& t = l->transform();
      // The orientation is six floats, forward first and up from index 3.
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
      // play() followed by stop() within one frame leaves a new serial on a stopped source:
      // nothing starts, and the serial stays unrecorded.
      if (s->playSerial() != v.serial && s->state() != AudioSource::State::Stopped) {
        // A play call since the last frame: start the clip over.
        alSourceStop(v.source);
        // OpenAL rejects a new buffer on a playing or paused source, so the stop has to come
        // first.
        alSourcei(v.source, AL_BUFFER, static_cast<ALint>(buffer(*s->clip())));
        alSourceRewind(v.source);
        v.serial = s->playSerial();
        // The state was queried before the restart; correcting it lets the switch below start the
        // clip.
        state = AL_INITIAL;
      }
      alSourcef(v.source, AL_GAIN, world.effectiveGain(*s));
      // OpenAL accepts only a pitch above zero.
      alSourcef(v.source, AL_PITCH, std::clamp(s->pitch, 0.01f, 8.0f));
      alSourcei(v.source, AL_LOOPING, s->loop ? AL_TRUE : AL_FALSE);
      setPlacement(v.source, s->spatialBlend, s->transform().position(), s->minDistance,
                   s->maxDistance);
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
        // Frees the entry at once, so a later source at the same address does not inherit this
        // one's serial.
        v.owner = nullptr;
      }
  }
};

OpenAlBackend::OpenAlBackend(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defined here, where Impl is a complete type that unique_ptr can delete.
OpenAlBackend::~OpenAlBackend() = default;

Result<std::unique_ptr<OpenAlBackend>> OpenAlBackend::openDefault() {
  auto impl = std::make_unique<Impl>();
  impl->device = alcOpenDevice(nullptr);
  if (!impl->device) return Error{"no audio output device"};
  impl->context = alcCreateContext(impl->device, nullptr);
  if (!impl->context || !alcMakeContextCurrent(impl->context))
    return Error{"the audio device refused a context"};
  alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
  // Comes last, since the thread makes OpenAL calls at once and does not select a context itself.
  impl->startMixer();
  // The constructor is private, out of make_unique's reach.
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
  // Key and value pairs ended by a 0. HRTF is off, so the mix is plain stereo panning.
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
  // Engine voices are rendered at the rate of the mix. No mixer thread starts here: render()
  // refills the streams itself, so the result does not hang on thread timing.
  impl->rate = sampleRate;
  alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
  return std::unique_ptr<OpenAlBackend>(new OpenAlBackend(std::move(impl)));
}

void OpenAlBackend::update(const AudioWorld& world) {
  impl_->update(world);
}

void OpenAlBackend::forget(const AudioSource& source) {
  impl_->forget(source);
}

void OpenAlBackend::forget(const EngineSound& engine) {
  impl_->forget(engine);
}

void OpenAlBackend::render(float* out, int frames) {
  if (!impl_->renderSamples) {
    std::fill(out, out + 2 * frames, 0.0f);
    return;
  }
  // In steps no longer than one stream buffer, each after refilling the streams, so an engine
  // never runs dry between two renders.
  alcMakeContextCurrent(impl_->context);
  // 1200 frames are mixed as 512, 512 and 176.
  for (int done = 0; done < frames;) {
    const int n = std::min(kStreamFrames, frames - done);
    {
      std::lock_guard lock(impl_->streamsLock);
      impl_->pump();
    }
    impl_->renderSamples(impl_->device, out + 2 * done, n);
    done += n;
  }
}

}  // namespace motorua
