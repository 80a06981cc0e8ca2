#include "platform/audio/EngineSynth.h"

#include <algorithm>
#include <cmath>

namespace motorua {

namespace {

constexpr int kBlock = 16;  // samples per control block (3 kHz at 48 kHz)
constexpr int kMaxHarmonics = 10;
constexpr float kTwoPi = 6.28318530718f;

float finiteNonNegative(float v) {
  return std::isfinite(v) && v > 0 ? v : 0.0f;
}

// One-pole smoothing coefficient for a time constant of `seconds` at `perSecond` updates.
float smoothing(float seconds, float perSecond) {
  return 1.0f - std::exp(-1.0f / (seconds * perSecond));
}

// Soft clip: near-linear for small signals, never beyond ±1.
float softClip(float x) {
  if (x >= 3.0f) return 1.0f;
  if (x <= -3.0f) return -1.0f;
  return x * (27.0f + x * x) / (27.0f + 9.0f * x * x);
}

enum Flag : std::uint32_t {
  kGas = 1,
  kShifting = 2,
  kLimiter = 4,
  kCrackle = 8,
};

}  // namespace

EngineInputs EngineInputs::sanitized() const {
  EngineInputs o = *this;
  o.rpm = std::min(finiteNonNegative(rpm), 20000.0f);
  o.speed = finiteNonNegative(speed);
  o.maxSpeed = finiteNonNegative(maxSpeed);
  o.gain = std::min(finiteNonNegative(gain), 1.0f);
  return o;
}

void EngineParams::publish(const EngineInputs& in) {
  rpm_.store(in.rpm, std::memory_order_relaxed);
  speed_.store(in.speed, std::memory_order_relaxed);
  maxSpeed_.store(in.maxSpeed, std::memory_order_relaxed);
  gain_.store(in.gain, std::memory_order_relaxed);
  flags_.store((in.gasPedal ? kGas : 0u) | (in.shifting ? kShifting : 0u) |
                   (in.useLimiter ? kLimiter : 0u) | (in.crackle ? kCrackle : 0u),
               std::memory_order_release);
}

EngineInputs EngineParams::read() const {
  EngineInputs in;
  const std::uint32_t f = flags_.load(std::memory_order_acquire);
  in.rpm = rpm_.load(std::memory_order_relaxed);
  in.speed = speed_.load(std::memory_order_relaxed);
  in.maxSpeed = maxSpeed_.load(std::memory_order_relaxed);
  in.gain = gain_.load(std::memory_order_relaxed);
  in.gasPedal = f & kGas;
  in.shifting = f & kShifting;
  in.useLimiter = f & kLimiter;
  in.crackle = f & kCrackle;
  return in;
}

EngineSynth::EngineSynth(int sampleRate, std::uint32_t seed, const EngineSynthSettings& settings)
    : cfg_(settings),
      rate_(std::max(sampleRate, 8000)),
      invRate_(1.0f / static_cast<float>(rate_)),
      rng_(seed ? seed : 0x9E3779B9u) {
  cfg_.cylinders = std::clamp(cfg_.cylinders, 1, 12);
  const float sr = static_cast<float>(rate_);
  const float blocks = sr / kBlock;
  kRpm_ = smoothing(0.03f, blocks);     // the bridge's frame-by-frame rpm becomes a glide
  kJitter_ = smoothing(0.05f, blocks);  // slow wander of the firing rate
  kGain_ = smoothing(0.02f, sr);
  kLoad_ = smoothing(0.04f, sr);
  kCut_ = smoothing(0.008f, sr);
  kGate_ = smoothing(0.0015f, sr);  // the limiter's cuts stay sharp but click-free
  kSpeed_ = smoothing(0.1f, sr);
  kPop_ = std::exp(-1.0f / (0.004f * sr));  // a pop rings for a few milliseconds
}

float EngineSynth::noise() {
  rng_ ^= rng_ << 13;
  rng_ ^= rng_ >> 17;
  rng_ ^= rng_ << 5;
  return static_cast<float>(static_cast<std::int32_t>(rng_)) * (1.0f / 2147483648.0f);
}

void EngineSynth::startCrackle(float seconds) {
  crackleLeft_ = std::max(crackleLeft_, seconds);
}

void EngineSynth::control(const EngineInputs& in) {
  rpm_ += (in.rpm - rpm_) * kRpm_;
  jitter_ += (noise() - jitter_) * kJitter_;
  const float hz = firingHz(rpm_, cfg_.cylinders) * (1.0f + 0.004f * jitter_);
  const float w = kTwoPi * hz * invRate_;
  cw_ = std::cos(w);
  sw_ = std::sin(w);
  // Harmonics stay below the Nyquist frequency.
  harmonics_ = hz > 1.0f ? std::clamp(static_cast<int>(0.45f * rate_ / hz), 1, kMaxHarmonics) : 1;
  brightness_ = 0.35f + 0.3f * load_;
  // The same loudness whatever the brightness: the weights' power sums to (1 - b²)⁻¹.
  harmonicNorm_ = 0.5f * std::sqrt(1.0f - brightness_ * brightness_);
  // Quiet below a few hundred rpm and silent at 0, so the note rises from nothing at start.
  const float t = std::clamp((rpm_ - 60.0f) / 540.0f, 0.0f, 1.0f);
  audible_ = t * t * (3.0f - 2.0f * t);
  // The phasor drifts from unit length by rounding; pull it back once per block.
  const float len = 1.5f - 0.5f * (c_ * c_ + s_ * s_);
  c_ *= len;
  s_ *= len;
  // Against the revolutions asked for: the glide toward them never quite arrives.
  limiting_ = in.useLimiter && in.rpm >= cfg_.limiterRPM;
  if (!limiting_) {
    limPhase_ = 0;
    limOff_ = false;
  }
}

void EngineSynth::render(const EngineInputs& raw, float* out, int frames) {
  const EngineInputs in = raw.sanitized();
  gainT_ = in.gain;
  loadT_ = in.gasPedal ? 1.0f : 0.0f;
  cutT_ = in.shifting ? 0.25f : 1.0f;
  speedT_ = in.maxSpeed > 0 ? std::min(in.speed / in.maxSpeed, 1.0f) : 0.0f;
  crackleOn_ = in.crackle;
  if (!crackleOn_) crackleLeft_ = 0;
  // A throttle lift at high revolutions sets off a burst of pops.
  if (crackleOn_ && prevGas_ && !in.gasPedal && rpm_ > cfg_.crackleRPM)
    startCrackle(cfg_.crackleMinSeconds +
                 uniform() * (cfg_.crackleMaxSeconds - cfg_.crackleMinSeconds));
  prevGas_ = in.gasPedal;

  for (int i = 0; i < frames; ++i) {
    if (blockLeft_-- <= 0) {
      control(in);
      blockLeft_ = kBlock - 1;
    }
    gain_ += (gainT_ - gain_) * kGain_;
    load_ += (loadT_ - load_) * kLoad_;
    cut_ += (cutT_ - cut_) * kCut_;
    speed_ += (speedT_ - speed_) * kSpeed_;

    float gateT = 1.0f;
    if (limiting_) {
      limPhase_ += cfg_.limiterHz * invRate_;
      if (limPhase_ >= 1.0f) limPhase_ -= 1.0f;
      const bool off = limPhase_ >= 0.5f;
      if (off && !limOff_ && crackleOn_) startCrackle(0.5f / std::max(cfg_.limiterHz, 1.0f));
      limOff_ = off;
      gateT = off ? 0.05f : 1.0f;
    }
    gate_ += (gateT - gate_) * kGate_;

    // Turn the phasor one sample on.
    const float c = c_ * cw_ - s_ * sw_;
    s_ = s_ * cw_ + c_ * sw_;
    c_ = c;

    // Harmonics k = 1 ... n of the firing rate, sin(kθ) by the Chebyshev recurrence, each
    // weaker than the last by `brightness_`.
    float acc = 0, amp = 1, sk = s_, skm1 = 0;
    const float twoC = 2.0f * c_;
    for (int k = 0; k < harmonics_; ++k) {
      acc += amp * sk;
      const float next = twoC * sk - skm1;
      skm1 = sk;
      sk = next;
      amp *= brightness_;
    }
    acc *= harmonicNorm_;

    // Combustion noise, pulsing with each firing.
    combustion_ += (noise() - combustion_) * 0.08f;
    const float pulse = 0.5f + 0.5f * c_;
    const float engine = (acc + combustion_ * pulse * (0.3f + 0.3f * load_)) *
                         (0.45f + 0.55f * load_) * audible_ * cut_ * gate_;

    // Wind rises with the square of speed, the tyres' rumble with speed.
    const float n = noise();
    wind_ += (n - wind_) * 0.12f;
    wind2_ += (wind_ - wind2_) * 0.12f;
    tyre_ += (n - tyre_) * 0.02f;
    const float road = wind2_ * 1.2f * speed_ * speed_ + tyre_ * 1.5f * speed_;

    float pop = 0;
    if (crackleLeft_ > 0) {
      crackleLeft_ -= invRate_;
      if (uniform() < cfg_.popsPerSecond * invRate_) {
        popEnv_ = 1.0f;
        popAmp_ = cfg_.popLevel * (0.5f + 0.5f * uniform());
      }
    }
    if (popEnv_ > 1e-4f) {
      popNoise_ += (noise() - popNoise_) * 0.5f;
      pop = popNoise_ * popEnv_ * popAmp_ * 4.0f;
      popEnv_ *= kPop_;
    }

    out[i] = softClip((engine + road + pop) * gain_ * cfg_.level * 2.0f);
  }
}

}  // namespace motorua
