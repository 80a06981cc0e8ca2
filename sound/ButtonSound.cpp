/*
 * Routes the press and release sounds through one helper, which stops the remembered source before
 * starting the next.
 */
#include "sound/ButtonSound.h"

#include "platform/core/GameObject.h"

namespace motorua {

void ButtonSound::reflect(Reflector& r) {
  r.field("buttonPressSound", buttonPressSound);
  r.field("buttonReleaseSound", buttonReleaseSound);
}

void ButtonSound::playOnly(const Ref<AudioSource>& s) {
  if (currentlyPlayingSound) currentlyPlayingSound->stop();
  s->play();
  currentlyPlayingSound = s;
}

}  // namespace motorua
