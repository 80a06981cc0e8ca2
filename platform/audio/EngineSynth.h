#pragma once
// The engine note, made sample by sample: firing pulses at rpm / 60 × cylinders / 2 with
// harmonics that brighten under load, a little jitter and combustion noise, an ignition-cut dip
// while shifting, the rev limiter's periodic cuts, wind and tyre noise with road speed, and
// exhaust pops after a throttle lift at high revolutions and in the limiter's cuts. Every input
// is smoothed, so inputs that step from one frame to the next never click. The same seed and
// inputs give the same samples.
//
// The game thread hands inputs over through EngineParams (atomics, no locks); the thread that
// mixes renders with EngineSynth, which only it touches.

#include <atomic>
#include <cstdint>

namespace motorua {

/// Tuning of one engine's voice (content: the engine-sound component's fields).
struct EngineSynthSettings {
  int cylinders = 4;               // firing pulses per two revolutions (1 ... 12)
  float limiterRPM = 6800;         // rev/min at and above which the limiter cuts, when switched on
  float limiterHz = 20;            // limiter cuts per second
  float level = 0.5f;              // output at full load, before the volume
  float crackleRPM = 4000;         // a throttle lift above this rev/min sets off pops
  float crackleMinSeconds = 0.3f;  // a burst of pops lasts between these two
  float crackleMaxSeconds = 1.0f;
  float popsPerSecond = 25;  // mean rate of pops within a burst
  float popLevel = 0.6f;     // loudness of a pop against the engine's full level
};

/// What the engine is doing, as the game last said.
struct EngineInputs {
  float rpm = 0;            // rev/min; near 0 the engine is silent
  bool gasPedal = false;    // throttle open: louder and brighter
  float speed = 0;          // road speed, in the unit of maxSpeed
  float maxSpeed = 0;       // speed at which wind and tyres are loudest; 0: none
  bool shifting = false;    // ignition cut of a gear change
  bool useLimiter = false;  // the rev limiter's switch
  bool crackle = false;     // exhaust pops on (the crackle companion is there and on)
  float gain = 0;           // linear output gain, 0 ... 1 (0: silent, faded out)

  /// Non-finite or negative numbers become 0; rpm is held to 20000 and gain to 1.
  EngineInputs sanitized() const;
};

/// Inputs handed from the game thread to the mixing thread without a lock. A reader may see
/// one input newer than another; the smoothing hides that.
class EngineParams {
 public:
  void publish(const EngineInputs& in);
  EngineInputs read() const;

 private:
  std::atomic<float> rpm_{0}, speed_{0}, maxSpeed_{0}, gain_{0};
  std::atomic<std::uint32_t> flags_{0};
};

class EngineSynth {
 public:
  EngineSynth(int sampleRate, std::uint32_t seed, const EngineSynthSettings& settings = {});

  /// The next `frames` mono samples, in -1 ... 1, from `in` (taken as the target from the
  /// first sample on).
  void render(const EngineInputs& in, float* out, int frames);

  int sampleRate() const { return rate_; }
  /// The smoothed revolutions the voice sounds now.
  float soundingRPM() const { return rpm_; }
  /// True while a burst of exhaust pops runs.
  bool crackling() const { return crackleLeft_ > 0; }
  /// Firing frequency in Hz for `rpm` with `cylinders`.
  static float firingHz(float rpm, int cylinders) { return rpm / 60.0f * cylinders * 0.5f; }

 private:
  float noise();  // white, -1 ... 1
  float uniform() { return 0.5f * (noise() + 1.0f); }
  void startCrackle(float seconds);
  void control(const EngineInputs& in);  // once per control block

  EngineSynthSettings cfg_;
  int rate_;
  float invRate_;
  std::uint32_t rng_;
  // Smoothing coefficients per sample (or per control block for the revolutions).
  float kRpm_, kGain_, kLoad_, kCut_, kGate_, kSpeed_, kJitter_, kPop_;
  // Smoothed state.
  float rpm_ = 0, gain_ = 0, load_ = 0, cut_ = 1, gate_ = 1, speed_ = 0, jitter_ = 0;
  // Oscillator: a unit phasor turned by (cw, sw) every sample; the step is set per block.
  float c_ = 1, s_ = 0, cw_ = 1, sw_ = 0;
  float brightness_ = 0.4f, harmonicNorm_ = 0.5f;
  int harmonics_ = 1;
  int blockLeft_ = 0;
  // Per-block targets.
  float gainT_ = 0, loadT_ = 0, cutT_ = 1, speedT_ = 0;
  float audible_ = 0;
  // Noise filters.
  float combustion_ = 0, wind_ = 0, wind2_ = 0, tyre_ = 0, popNoise_ = 0;
  // Limiter.
  bool limiting_ = false;
  float limPhase_ = 0;
  bool limOff_ = false;
  // Crackle.
  bool crackleOn_ = false, prevGas_ = false;
  float crackleLeft_ = 0, popEnv_ = 0, popAmp_ = 0;
};

}  // namespace motorua
