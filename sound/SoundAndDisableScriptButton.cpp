/*
 * Pointer events only set isPressed; onFrame compares it with the source's state and starts or
 * stops the clip that onStart loaded.
 */
#include "sound/SoundAndDisableScriptButton.h"

#include "platform/audio/AudioWorld.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"

namespace motorua {

void SoundAndDisableScriptButton::reflect(Reflector& r) {
  r.field("audioSource", audioSource);
  r.field("audioClip", audioClip);
}

void SoundAndDisableScriptButton::onStart() {
  auto clip = world().systemOrAdd<AudioWorld>().clip(audioClip);
  if (clip)
    clip_ = clip.value();
  else
    log().error("SoundAndDisableScriptButton on '" + gameObject().path() + "': " + clip.error());
}

void SoundAndDisableScriptButton::onFrame() {
  AudioSource& s = *audioSource;
  // A clip that ended while the button is still held also lands here, which is what makes the
  // sound repeat.
  if (isPressed && !s.isPlaying()) {
    s.setClip(clip_);
    s.play();
  } else if (!isPressed && s.isPlaying()) {
    s.stop();
  }
}

}  // namespace motorua
