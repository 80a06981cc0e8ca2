#pragma once
// An interface element's press and release sounds, one at a time: each stops the one played
// last.

#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"

namespace motorua {

class ButtonSound : public Component {
 public:
  Ref<AudioSource> buttonPressSound, buttonReleaseSound;
  Ref<AudioSource> currentlyPlayingSound;  // the one played last

  void reflect(Reflector& r) override;
  void PlayButtonPressSound() { playOnly(buttonPressSound); }
  void PlayButtonReleaseSound() { playOnly(buttonReleaseSound); }

 private:
  void playOnly(const Ref<AudioSource>& s);
};

}  // namespace motorua
