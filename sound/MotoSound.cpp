/*
 * Picks one of three cases per frame, throttle on the ground, airborne or coasting, and eases the
 * source's pitch and volume toward that case's targets. onFrame works through the two references
 * that onCreate finds.
 */
#include "sound/MotoSound.h"

#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "sound/Ease.h"

namespace motorua::RodaxScripts {

void MotoSound::reflect(Reflector& r) {
  r.field("engineRPM", engineRPM);
  r.field("prevPitch", prevPitch);
  r.field("EngineFlow", EngineFlow);
}

void MotoSound::onCreate() {
  audioSource = gameObject().getComponent<AudioSource>();
  // Its own bike, not the first in the scene: in a room every bike has its own note.
  motoController = gameObject().getComponentInParent<MotoController>();
}

void MotoSound::onFrame() {
  const float dt = static_cast<float>(world().deltaTime());
  MotoController& m = *motoController;
  AudioSource& src = *audioSource;
  const int gear = m.engineSettings.currentGear;
  if (m.rawCustomAccelerationAxis.value() > 0 && !m.isAirborne) {
    // In gear 2 with ratio 0.4 the curve is read at 0.6, and a speed of 20 adds 1 to the pitch.
    const float speed = m.rb->velocity().length();
    const float target =
        engineRPM.evaluate(gear * 0.1f + m.engineSettings.gearRatio) + 1 + speed * 0.05f;
    // Easing starts from prevPitch, not src.pitch, so the throttle resumes at its own last note
    // whatever coasting or air time did to the source.
    src.pitch = ease(prevPitch, target, EngineFlow, dt);
    src.volume = ease(src.volume, 1, EngineFlow, dt);
    prevPitch = src.pitch;
  } else if (m.isAirborne) {
    src.pitch = ease(src.pitch, gear * 0.2f + 1.5f + engineRPM.evaluate(1), EngineFlow, dt);
    src.volume = ease(src.volume, 0.5f, EngineFlow, dt);
  } else {
    src.pitch = ease(src.pitch, gear * 0.2f + 1, EngineFlow, dt);
    src.volume = ease(src.volume, 0.5f, EngineFlow, dt);
  }
}

}  // namespace motorua::RodaxScripts
