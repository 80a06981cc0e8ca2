#pragma once
// A local on/off switch for one siren sound, for a button.

#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

namespace motorua {

class SirenController : public Component {
 public:
  Ref<AudioSource> sirenAudioSource;  // the siren sound
  bool isSirenOn = false;             // it is playing

  /// Pauses the sound when on, plays it when off.
  void ToggleSiren();

  void reflect(Reflector& r) override {
    r.field("sirenAudioSource", sirenAudioSource);
    r.field("isSirenOn", isSirenOn);
  }
  void onStart() override { sirenAudioSource->stop(); }
};

}  // namespace motorua
