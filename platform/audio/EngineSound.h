#pragma once
// The engine-sound component: one synthesised engine voice per bike, placed at its object and
// played through a mixer. The game writes the six inputs every frame; at the audio stage they
// are handed to the voice, which the mixing thread renders. An inactive object or a disabled
// component fades to silence. The exhaust-crackle companion on the same object adds pops.

#include <cstdint>
#include <memory>

#include "platform/audio/EngineSynth.h"
#include "platform/core/Component.h"
#include "platform/core/Object.h"

namespace motorua {

class AudioMixer;
class ExhaustCrackle;

/// What the mixing side keeps of an engine: the lock-free inputs and, once prepared for a
/// sample rate, the synthesiser only the mixing side renders with.
class EngineVoice {
 public:
  EngineVoice(const EngineSynthSettings& settings, std::uint32_t seed)
      : settings_(settings), seed_(seed) {}
  EngineParams params;
  /// Makes the synthesiser for `sampleRate` (before the mixing side first renders).
  void prepare(int sampleRate);
  bool prepared() const { return synth_ != nullptr; }
  /// The next `frames` samples from the inputs as last published; needs prepare().
  void render(float* out, int frames);
  const EngineSynth* synth() const { return synth_.get(); }

 private:
  EngineSynthSettings settings_;
  std::uint32_t seed_;
  std::unique_ptr<EngineSynth> synth_;
};

class EngineSound : public Component {
 public:
  // Inputs, written by the game every frame.
  float engineRPM = 0;           // rev/min
  bool gasPedalPressed = false;  // throttle open
  float currentSpeed = 0;        // road speed
  float maxSpeed = 0;            // road speed at which wind and tyres are loudest
  bool isShifting = false;       // a gear change's ignition cut
  bool useRPMLimit = false;      // the rev limiter's switch

  // Tuning (content).
  EngineSynthSettings settings;
  float volume = 0.8f;     // 0 ... 1
  float spatialBlend = 1;  // 0: heard the same everywhere, 1: placed at its object
  float minDistance = 2;   // metres at full volume
  float maxDistance = 60;  // metres beyond which it fades no further
  Ref<AudioMixer> output;  // unset: the World's first mixer
  int seed = 1;            // noise seed of the voice

  void reflect(Reflector& r) override;
  void onCreate() override;
  void onDestroy() override;

  /// The inputs as the voice gets them now: gain is the volume through the mixer, 0 while the
  /// object is inactive or the component disabled; pops only with an active companion.
  EngineInputs inputs() const;
  /// Hands the inputs to the voice (the audio stage does it every frame).
  void publish();
  const std::shared_ptr<EngineVoice>& voice() const { return voice_; }

  /// Offline render for tests and tools: publishes the inputs as they are now and renders the
  /// next `frames` samples at `sampleRate` (the voice is prepared on the first call).
  void renderOffline(float* out, int frames, int sampleRate);

 private:
  friend class ExhaustCrackle;
  void link(ExhaustCrackle& c);
  std::shared_ptr<EngineVoice> voice_;
  Ref<ExhaustCrackle> crackle_;
};

/// Exhaust pops: reads the engine-sound component on its object and, while active, lets that
/// engine pop after a throttle lift at high revolutions and during the limiter's cuts.
class ExhaustCrackle : public Component {
 public:
  float crackleRPM = 4000;  // a lift above this rev/min pops
  float minSeconds = 0.3f;  // a burst lasts between these two
  float maxSeconds = 1.0f;
  float popsPerSecond = 25;  // mean rate of pops within a burst
  float popLevel = 0.6f;     // against the engine's full level

  void reflect(Reflector& r) override;
  void onCreate() override;
};

}  // namespace motorua
