/*
 * Compares the body's speed with a threshold each frame and acts only when isObjectStopped flips,
 * so resting does not restart the sound.
 */
#include "sound/ObjectSound.h"

namespace motorua {

void ObjectSound::reflect(Reflector& r) {
  r.field("objectAudioSource", objectAudioSource);
  r.field("objectRigidbody", objectRigidbody);
  r.field("velocityThreshold", velocityThreshold);
  r.field("objectStopSoundVolume", objectStopSoundVolume);
}

void ObjectSound::onFrame() {
  const float speed = objectRigidbody->velocity().length();
  // The flag starts false, so an object already at rest plays in its first frame.
  if (speed <= velocityThreshold && !isObjectStopped) {
    isObjectStopped = true;
    objectAudioSource->volume = objectStopSoundVolume;
    objectAudioSource->play();
  } else if (speed > velocityThreshold && isObjectStopped) {
    isObjectStopped = false;
    objectAudioSource->stop();
  }
}

}  // namespace motorua
