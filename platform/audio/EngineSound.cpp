/*
 * Carries the game's engine inputs to a synthesiser voice. The component turns its fields into
 * sanitized inputs and publishes them to the voice's parameters; rendering later reads what was
 * published. The voice copies its tuning when it is made, at creation or when the crackle
 * companion links, so later changes to those settings do not reach it. prepare() must run before
 * render().
 */
#include "platform/audio/EngineSound.h"

#include <algorithm>

#include "platform/audio/AudioMixer.h"
#include "platform/audio/AudioWorld.h"
#include "platform/core/GameObject.h"

namespace motorua {

void EngineVoice::prepare(int sampleRate) {
  // A second call at the same rate keeps the synthesiser and its running state; a new rate starts
  // a fresh one from the same seed.
  if (!synth_ || synth_->sampleRate() != sampleRate)
    synth_ = std::make_unique<EngineSynth>(sampleRate, seed_, settings_);
}

void EngineVoice::render(float* out, int frames) {
  synth_->render(params.read(), out, frames);
}

void EngineSound::reflect(Reflector& r) {
  r.field("engineRPM", engineRPM);
  r.field("gasPedalPressed", gasPedalPressed);
  r.field("currentSpeed", currentSpeed);
  r.field("maxSpeed", maxSpeed);
  r.field("isShifting", isShifting);
  r.field("useRPMLimit", useRPMLimit);
  r.field("cylinders", settings.cylinders);
  r.field("limiterRPM", settings.limiterRPM);
  r.field("limiterHz", settings.limiterHz);
  r.field("level", settings.level);
  r.field("volume", volume);
  r.field("spatialBlend", spatialBlend);
  r.field("minDistance", minDistance);
  r.field("maxDistance", maxDistance);
  r.field("output", output);
  r.field("seed", seed);
}

void EngineSound::onCreate() {
  if (auto* c = gameObject().getComponent<ExhaustCrackle>())
    link(*c);
  else
    voice_ = std::make_shared<EngineVoice>(settings, static_cast<std::uint32_t>(seed));
  // Registered after the voice exists, because publish() dereferences it without a check.
  world().systemOrAdd<AudioWorld>().add(*this);
}

void EngineSound::link(ExhaustCrackle& c) {
  // Tuning is read once: the voice is made with what content and the companion gave.
  crackle_ = &c;
  settings.crackleRPM = c.crackleRPM;
  settings.crackleMinSeconds = c.minSeconds;
  settings.crackleMaxSeconds = c.maxSeconds;
  settings.popsPerSecond = c.popsPerSecond;
  settings.popLevel = c.popLevel;
  // Replaces any voice made earlier; a holder of the old pointer keeps one that this component no
  // longer publishes to.
  voice_ = std::make_shared<EngineVoice>(settings, static_cast<std::uint32_t>(seed));
}

void EngineSound::onDestroy() {
  if (auto* aw = world().system<AudioWorld>()) aw->remove(*this);
}

EngineInputs EngineSound::inputs() const {
  EngineInputs in;
  in.rpm = engineRPM;
  in.gasPedal = gasPedalPressed;
  in.speed = currentSpeed;
  in.maxSpeed = maxSpeed;
  in.shifting = isShifting;
  in.useLimiter = useRPMLimit;
  in.crackle = crackle_ && crackle_->isActiveAndEnabled();
  if (isActiveAndEnabled() && !isDestroyed()) {
    const auto* aw = world().system<AudioWorld>();
    in.gain = std::clamp(volume, 0.0f, 1.0f) * (aw ? aw->mixGain(output) : 1.0f);
  }
  return in.sanitized();
}

void EngineSound::publish() {
  voice_->params.publish(inputs());
}

void EngineSound::renderOffline(float* out, int frames, int sampleRate) {
  voice_->prepare(sampleRate);
  publish();
  voice_->render(out, frames);
}

void ExhaustCrackle::reflect(Reflector& r) {
  r.field("crackleRPM", crackleRPM);
  r.field("minSeconds", minSeconds);
  r.field("maxSeconds", maxSeconds);
  r.field("popsPerSecond", popsPerSecond);
  r.field("popLevel", popLevel);
}

// An engine not yet created is skipped, since its own onCreate() looks for this companion; one
// already linked is skipped so that its voice is not replaced.
void ExhaustCrackle::onCreate() {
  // Either may be created first; the later one links them, before any voice is heard.
  if (auto* e = gameObject().getComponent<EngineSound>(); e && e->created() && !e->crackle_)
    e->link(*this);
}

}  // namespace motorua
