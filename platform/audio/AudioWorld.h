#pragma once
// The World's sound: its sources, engines, mixers and listener, the clips loaded from content,
// and at the audio stage the playback clock and the engines' inputs handed to their voices.
// Headless runs keep the same state without a device; the window hands it to a backend that plays
// it.

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/core/World.h"

namespace motorua {

class AudioListener;
class AudioMixer;
class AudioSource;
class EngineSound;

class AudioWorld;

/// Plays what the AudioWorld holds; the window installs one, headless runs have none.
class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  virtual void update(const AudioWorld& world) = 0;
  /// The source is going away.
  virtual void forget(const AudioSource& source) = 0;
  /// The engine is going away.
  virtual void forget(const EngineSound& engine) = 0;
};

class AudioWorld : public WorldSystem {
 public:
  explicit AudioWorld(World& world) : world_(world) {}
  void onStage(Stage s) override;

  /// A WAV clip by its path under the content root ("front/tone440.wav"), loaded once.
  Result<std::shared_ptr<const AudioClip>> clip(std::string_view path);

  /// Volume × the mixer's gain, or 0 when the source cannot be heard.
  float effectiveGain(const AudioSource& s) const;
  /// The gain of `output`, or of the World's first mixer when it is unset (1 without one).
  float mixGain(const Ref<AudioMixer>& output) const;
  const AudioListener* listener() const;
  const std::vector<AudioSource*>& sources() const { return sources_; }
  const std::vector<EngineSound*>& engines() const { return engines_; }

  void setBackend(AudioBackend* b) { backend_ = b; }
  AudioBackend* backend() const { return backend_; }

  // Registration by the components themselves.
  void add(AudioSource& s) { sources_.push_back(&s); }
  void add(AudioMixer& m) { mixers_.push_back(&m); }
  void add(AudioListener& l) { listeners_.push_back(&l); }
  void add(EngineSound& e) { engines_.push_back(&e); }
  void remove(AudioSource& s);
  void remove(EngineSound& e);
  void remove(AudioMixer& m) { std::erase(mixers_, &m); }
  void remove(AudioListener& l) { std::erase(listeners_, &l); }

 private:
  World& world_;
  std::unordered_map<std::string, std::shared_ptr<const AudioClip>> clips_;
  std::vector<AudioSource*> sources_;
  std::vector<AudioMixer*> mixers_;
  std::vector<AudioListener*> listeners_;
  std::vector<EngineSound*> engines_;
  AudioBackend* backend_ = nullptr;
};

void registerAudioTypes(TypeRegistry& types);

}  // namespace motorua
