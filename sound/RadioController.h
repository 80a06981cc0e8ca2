#pragma once
// The phone panel's radio: play and stop, next track, and the panel opening and closing. When
// a track ends, the next one plays (the last wraps to the first), so the status never says the
// radio is on while nothing plays; with no tracks it stays off.

#include <memory>
#include <string>
#include <vector>

#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/Graphic.h"

namespace motorua {

class RadioController : public Component {
 public:
  Ref<AudioSource> audioSource;
  std::vector<std::string> musicTracks;  // clip paths under content/
  Ref<Button> playButton, nextButton, openPhoneButton, closePhoneButton;
  Ref<GameObject> phoneUI;
  Ref<Text> statusText;
  int currentTrackIndex = 0;
  bool isPlaying = false;

  void ToggleRadio();
  void NextTrack();
  void OpenPhone() { phoneUI->setActive(true); }
  void ClosePhone() { phoneUI->setActive(false); }

  void reflect(Reflector& r) override;
  void onStart() override;
  void onFrame() override;

 private:
  void PlayCurrentTrack();
  void UpdateStatusText();
  std::vector<std::shared_ptr<const AudioClip>> tracks_;
};

}  // namespace motorua
