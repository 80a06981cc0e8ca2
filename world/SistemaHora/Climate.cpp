/*
 * Compares the clock's hour with the state last applied and starts a transition only when they
 * differ. GoDay and GoNight hand their targets to go, which starts one routine for the light and
 * one for the sky and switches the objects at once, without waiting for the blends. Only onFrame
 * updates isNight_, so calling either method directly leaves that flag unchanged.
 */
#include "world/SistemaHora/Climate.h"

#include "platform/core/World.h"
#include "platform/math/Scalar.h"
#include "platform/render/Material.h"
#include "platform/render/RenderWorld.h"

namespace motorua {

void Climate::reflect(Reflector& r) {
  r.field("clock", clock);
  r.field("directionalLight", directionalLight);
  r.field("dayLightColor", dayLightColor);
  r.field("nightLightColor", nightLightColor);
  r.field("dayLightIntensity", dayLightIntensity);
  r.field("nightLightIntensity", nightLightIntensity);
  r.field("blendedSkybox", blendedSkybox);
  r.field("Sun", Sun);
  r.field("Moon", Moon);
  r.field("Luzes", Luzes);
}

void Climate::onStart() {
  if (!blendedSkybox.empty()) {
    RenderWorld& rw = world().systemOrAdd<RenderWorld>();
    if (auto m = rw.material(blendedSkybox)) {
      sky_ = *m;
      rw.setSkybox(sky_);
    } else {
      log().error("Climate: " + m.error());
    }
  }
  // Matches isNight_, which starts false; a scene that begins at night changes over on its first
  // onFrame.
  GoDay();
}

void Climate::onFrame() {
  bool night = nightAt(clock->currentHour);
  if (night && !isNight_) {
    GoNight();
    isNight_ = true;
  } else if (!night && isNight_) {
    GoDay();
    isNight_ = false;
  }
}

void Climate::GoDay() {
  go(dayLightColor, dayLightIntensity, 0, false);
}

void Climate::GoNight() {
  go(nightLightColor, nightLightIntensity, 1, true);
}

void Climate::go(Color color, float intensity, float blend, bool night) {
  // Two light blends would overwrite each other every frame, so the old one ends first.
  stopRoutine(transitionRoutine_);
  transitionRoutine_ = startRoutine(TransitionTo(color, intensity));
  startRoutine(BlendSkybox(blend));  // held nowhere: a running sky blend goes on beside it
  if (GameObject* s = Sun.get()) s->setActive(!night);
  if (GameObject* m = Moon.get()) m->setActive(night);
  if (GameObject* l = Luzes.get()) l->setActive(night);
}

Routine Climate::TransitionTo(Color target, float intensity) {
  // Blending from the light's present values lets a change that comes midway continue without a
  // jump.
  Color c0 = directionalLight->color;
  float i0 = directionalLight->intensity;
  float t = 0;
  do {
    // With 0.5 s frames t runs 0.25, 0.5, 0.75, 1, so the fourth pass reaches the target.
    t += static_cast<float>(world().deltaTime() / kBlendSeconds);
    float k = clamp01(t);
    Light& light = *directionalLight;  // looked up again after every wait
    light.color = {lerpUnclamped(c0.r, target.r, k), lerpUnclamped(c0.g, target.g, k),
                   lerpUnclamped(c0.b, target.b, k), lerpUnclamped(c0.a, target.a, k)};
    light.intensity = lerpUnclamped(i0, intensity, k);
    co_await nextFrame();
  } while (t < 1);
  directionalLight->color = target;
  directionalLight->intensity = intensity;
}

Routine Climate::BlendSkybox(float target) {
  // This copy of the pointer keeps the material alive across the waits. Without a sky material the
  // routine ends at once.
  std::shared_ptr<Material> m = sky_;
  if (!m) co_return;
  float b0 = m->getFloat("_Blend");
  float t = 0;
  do {
    t += static_cast<float>(world().deltaTime() / kBlendSeconds);
    m->setFloat("_Blend", lerpUnclamped(b0, target, clamp01(t)));
    co_await nextFrame();
  } while (t < 1);
  m->setFloat("_Blend", target);
}

}  // namespace motorua
