#pragma once
// Plays a clip: play (from the start), stop, pause, resume at the paused position, volume,
// pitch and loop. Playback advances by real time × pitch. A disabled or inactive source is
// silent: play does nothing there and deactivation stops it.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"

namespace motorua {

class AudioMixer;

class AudioSource : public Component {
 public:
  enum class State { Stopped, Playing, Paused };

  void reflect(Reflector& r) override;
  void onCreate() override;
  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;

  const std::shared_ptr<const AudioClip>& clip() const { return clip_; }
  /// Assigning a clip stops the source.
  void setClip(std::shared_ptr<const AudioClip> c);

  void play();
  void stop();
  void pause();
  /// Resumes a paused source where it stopped; does nothing otherwise.
  void unPause();
  /// False when stopped, paused or after a clip without loop has ended.
  bool isPlaying() const { return state_ == State::Playing; }
  State state() const { return state_; }
  /// Seconds into the clip.
  double time() const { return time_; }
  /// Counts play calls, so a backend sees a restart even within one frame.
  std::uint64_t playSerial() const { return serial_; }

  /// Moves the playback position by `seconds` of real time (the audio system calls it).
  void advance(double seconds);

  float volume = 1;  // 0 ... 1
  float pitch = 1;   // playback rate; 2 plays an octave up and twice as fast
  bool loop = false;
  bool playOnAwake = false;
  float spatialBlend = 0;   // 0: heard the same everywhere, 1: placed at its object
  float minDistance = 1;    // metres at full volume
  float maxDistance = 500;  // metres beyond which it fades no further
  Ref<AudioMixer> output;   // unset: the World's first mixer

 private:
  std::string clipName_;
  std::shared_ptr<const AudioClip> clip_;
  State state_ = State::Stopped;
  double time_ = 0;
  std::uint64_t serial_ = 0;
  bool startPending_ = false;  // started this frame: the clip starts at the next mix
};

}  // namespace motorua
