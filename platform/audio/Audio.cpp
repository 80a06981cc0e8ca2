// The audio components and the World's audio system.

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioWorld.h"
#include "platform/audio/EngineSound.h"
#include "platform/core/Content.h"
#include "platform/core/GameObject.h"

namespace motorua {

namespace {
AudioWorld& audioWorld(const Component& c) {
  return c.world().systemOrAdd<AudioWorld>();
}
}  // namespace

// ---- AudioSource ----

void AudioSource::reflect(Reflector& r) {
  r.field("clip", clipName_);
  r.field("volume", volume);
  r.field("pitch", pitch);
  r.field("loop", loop);
  r.field("playOnAwake", playOnAwake);
  r.field("spatialBlend", spatialBlend);
  r.field("minDistance", minDistance);
  r.field("maxDistance", maxDistance);
  r.field("output", output);
}

void AudioSource::onCreate() {
  AudioWorld& aw = audioWorld(*this);
  // A clip assigned before creation wins over the content name. A failed load is logged and leaves
  // clip_ null, which makes play() do nothing.
  if (!clip_ && !clipName_.empty()) {
    auto c = aw.clip(clipName_);
    if (c)
      clip_ = c.value();
    else
      log().error("AudioSource on '" + gameObject().path() + "': " + c.error());
  }
  aw.add(*this);
}

void AudioSource::onEnable() {
  if (playOnAwake) play();
}

void AudioSource::onDisable() {
  stop();
}

void AudioSource::onDestroy() {
  // Looks the system up without adding it, so destroying a component cannot create an AudioWorld.
  if (auto* aw = world().system<AudioWorld>()) aw->remove(*this);
}

void AudioSource::setClip(std::shared_ptr<const AudioClip> c) {
  // Stopping first resets the position, so it does not carry over into the new clip.
  stop();
  clip_ = std::move(c);
}

void AudioSource::play() {
  if (!isActiveAndEnabled() || !clip_) return;
  state_ = State::Playing;
  time_ = 0;
  startPending_ = true;
  ++serial_;
}

void AudioSource::stop() {
  state_ = State::Stopped;
  time_ = 0;
  startPending_ = false;
}

void AudioSource::pause() {
  if (state_ == State::Playing) state_ = State::Paused;
}

void AudioSource::unPause() {
  if (state_ != State::Paused || !isActiveAndEnabled()) return;
  state_ = State::Playing;
  startPending_ = true;
}

void AudioSource::advance(double seconds) {
  if (state_ != State::Playing || !clip_) return;
  // The first step after play() or unPause() only clears the flag, so the backend sees the clip at
  // its starting position. With 0.02 s frames at pitch 1, a source started at 0 is still at 0
  // after this audio stage and at 0.02 after the next.
  if (startPending_) {
    startPending_ = false;
    return;
  }
  // A negative pitch counts as 0 and holds the position; it does not play backwards.
  time_ += seconds * std::max(pitch, 0.0f);
  const double length = clip_->length();
  if (time_ < length) return;
  // Looping keeps the overshoot: 2.3 s into a 2 s clip becomes 0.3 s. An empty clip stops even
  // with loop set, since fmod by 0 gives NaN.
  if (loop && length > 0)
    time_ = std::fmod(time_, length);
  else
    stop();
}

// ---- AudioMixer and AudioListener ----

void AudioMixer::onCreate() {
  audioWorld(*this).add(*this);
}

void AudioMixer::onDestroy() {
  if (auto* aw = world().system<AudioWorld>()) aw->remove(*this);
}

bool AudioMixer::setFloat(std::string_view name, float value) {
  if (name != "Volume") return false;
  volumeDb_ = value;
  return true;
}

bool AudioMixer::getFloat(std::string_view name, float& value) const {
  if (name != "Volume") return false;
  value = volumeDb_;
  return true;
}

float AudioMixer::gain() const {
  // Negated so that NaN also gives silence.
  if (!(volumeDb_ > kSilentDb)) return 0;
  return std::pow(10.0f, volumeDb_ / 20.0f);
}

void AudioListener::onCreate() {
  audioWorld(*this).add(*this);
}

void AudioListener::onDestroy() {
  if (auto* aw = world().system<AudioWorld>()) aw->remove(*this);
}

// ---- AudioWorld ----

void AudioWorld::onStage(Stage s) {
  if (s != Stage::Audio) return;
  // Sound runs on real time: a slowed game does not slow its clips.
  const double dt = world_.unscaledDeltaTime();
  // Sources and engines are brought up to date before the backend runs, so it reads this frame's
  // positions and inputs.
  for (auto* src : sources_) src->advance(dt);
  for (auto* e : engines_) e->publish();
  if (backend_) backend_->update(*this);
}

void AudioWorld::remove(AudioSource& s) {
  // The backend is told while the source object still exists; the erase then drops this system's
  // own pointer.
  if (backend_) backend_->forget(s);
  std::erase(sources_, &s);
}

void AudioWorld::remove(EngineSound& e) {
  if (backend_) backend_->forget(e);
  std::erase(engines_, &e);
}

Result<std::shared_ptr<const AudioClip>> AudioWorld::clip(std::string_view path) {
  std::string key(path);
  // Only successful loads are cached, so a clip that failed is tried again on the next call.
  if (auto it = clips_.find(key); it != clips_.end()) return it->second;
  if (const char* why = contentNameProblem(key)) return Error{"clip \"" + key + "\": " + why};
  auto c = loadWav((std::filesystem::path(world_.content().root()) / key).string(), key);
  if (c) clips_[key] = c.value();
  return c;
}

float AudioWorld::effectiveGain(const AudioSource& s) const {
  if (!s.isActiveAndEnabled() || s.isDestroyed()) return 0;
  // Only the volume is capped at 1; a mixer above 0 dB can lift the result past it, as +20 dB
  // gives a gain of 10.
  return std::clamp(s.volume, 0.0f, 1.0f) * mixGain(s.output);
}

float AudioWorld::mixGain(const Ref<AudioMixer>& output) const {
  const AudioMixer* m = output.get();
  if (!m && !mixers_.empty()) m = mixers_.front();
  return m ? m->gain() : 1.0f;
}

const AudioListener* AudioWorld::listener() const {
  // The first active listener in registration order wins.
  for (auto* l : listeners_)
    if (l->isActiveAndEnabled()) return l;
  return nullptr;
}

void registerAudioTypes(TypeRegistry& types) {
  types.add<AudioSource>("AudioSource");
  types.add<AudioMixer>("AudioMixer");
  types.add<AudioListener>("AudioListener");
  types.add<EngineSound>("EngineSound");
  types.add<ExhaustCrackle>("ExhaustCrackle");
}

}  // namespace motorua
