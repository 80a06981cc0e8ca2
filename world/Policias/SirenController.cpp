/*
 * Keeps isSirenOn in step with the sound as each toggle pauses or plays it.
 */
#include "world/Policias/SirenController.h"

namespace motorua {

void SirenController::ToggleSiren() {
  if (isSirenOn) {
    sirenAudioSource->pause();
    isSirenOn = false;
  } else {
    sirenAudioSource->play();
    isSirenOn = true;
  }
}

}  // namespace motorua
