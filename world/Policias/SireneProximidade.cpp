/*
 * Starts the loop once, then each frame derives a volume from the distance between vehicle and
 * player and pauses or resumes the sound by it.
 */
#include "world/Policias/SireneProximidade.h"

#include <cmath>

#include "platform/math/Scalar.h"

namespace motorua {

void SireneProximidade::reflect(Reflector& r) {
  r.field("viatura", viatura);
  r.field("jogador", jogador);
  r.field("sirene", sirene);
  r.field("distanciaMaxima", distanciaMaxima);
}

float SireneProximidade::volumeAt(float distance, float maxDistance) {
  if (!(maxDistance > 0)) return 0;  // no limit to divide by: silent
  // With a limit of 20, a distance of 5 gives 0.75, and 30 gives -0.5, clamped to 0.
  float v = clamp01(1 - distance / maxDistance);
  // A NaN left by the clamp becomes silence instead of reaching the audio source.
  return std::isfinite(v) ? v : 0;
}

void SireneProximidade::onStart() {
  if (AudioSource* s = sirene.get()) {
    s->loop = true;
    s->play();
  }
}

void SireneProximidade::onFrame() {
  AudioSource* s = sirene.get();
  GameObject *car = viatura.get(), *player = jogador.get();
  if (!s || !car || !player) return;
  float v = volumeAt(distance(car->transform().position(), player->transform().position()),
                     distanciaMaxima);
  s->volume = v;
  if (v <= 0 && s->isPlaying()) s->pause();
  if (v > 0 && !s->isPlaying()) s->unPause();
}

}  // namespace motorua
