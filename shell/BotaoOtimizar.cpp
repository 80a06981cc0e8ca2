#include "shell/BotaoOtimizar.h"

#include <array>

#include "bike/MotoController.h"
#include "platform/core/World.h"

namespace motorua {

void BotaoOtimizar::reflect(Reflector& r) {
  r.field("actualMoto", actualMoto);
  r.field("zelvo1", zelvo1);
  r.field("zelvo2", zelvo2);
  r.field("sliderOptimization", sliderOptimization);
  r.field("optimizationCamRange", optimizationCamRange);
}

void BotaoOtimizar::onStart() {
  sliderOptimization = gameObject().getComponent<Slider>();
}

void BotaoOtimizar::onFrame() {
  lookUp();
  UpdateSliderOptimization();
}

void BotaoOtimizar::lookUp() {
  // The local player's bike, not the first bike tagged "Moto": in a room that may be another
  // player's copy, which has no orbit cameras. Looked up again until both cameras are there.
  if (actualMoto && zelvo1 && zelvo2) return;
  MotoController* local = MotoController::Owner(world()).get();
  if (!local) return;
  actualMoto = &local->gameObject();
  bool warn = warnedAbout_.get() != actualMoto.get();
  warnedAbout_ = actualMoto;
  const std::array<std::pair<const char*, Ref<FreeLookCamera>*>, 2> cameras{
      {{"Zelvo1", &zelvo1}, {"Zelvo2", &zelvo2}}};
  for (auto [name, camera] : cameras) {
    if (*camera) continue;
    GameObject* child = actualMoto->findChild(name);
    if (!child) {
      if (warn)
        log().warning(std::string("'") + name + "' não encontrado como filho de 'actualMoto'.");
      continue;
    }
    *camera = child->getComponent<FreeLookCamera>();
    if (!*camera && warn)
      log().warning(std::string("O objeto '") + name + "' não tem uma câmera orbital.");
  }
}

float BotaoOtimizar::distanceOf(int level) {
  static constexpr std::array<float, 4> kDistances{1000, 500, 300, 200};
  if (level < 0 || level > 3) return -1;
  return kDistances[static_cast<size_t>(level)];
}

void BotaoOtimizar::UpdateSliderOptimization() {
  float v = sliderOptimization->value();
  // The bands leave narrow gaps (0.749 ... 0.75 and so on) where the level in force stays.
  if (v >= 0.75f) optimizationCamRange = 0;
  if (v >= 0.5f && v <= 0.749f) optimizationCamRange = 1;
  if (v >= 0.25f && v <= 0.499f) optimizationCamRange = 2;
  if (v <= 0.249f) optimizationCamRange = 3;
  float distance = distanceOf(optimizationCamRange);
  if (distance < 0) return;
  if (zelvo1) zelvo1->farClipPlane = distance;
  if (zelvo2) zelvo2->farClipPlane = distance;
}

}  // namespace motorua
