/*
 * Turns the phone panel's clicks into playback over a list of loaded clips. onStart loads the
 * clips and connects the buttons; from then on ToggleRadio and NextTrack change isPlaying and
 * currentTrackIndex, and onFrame moves on when the source falls silent. Changes of isPlaying are
 * followed by UpdateStatusText, which keeps the label in step.
 */
#include "sound/RadioController.h"

#include "platform/audio/AudioWorld.h"
#include "platform/core/Log.h"

namespace motorua {

void RadioController::reflect(Reflector& r) {
  r.field("audioSource", audioSource);
  r.field("musicTracks", musicTracks);
  r.field("playButton", playButton);
  r.field("nextButton", nextButton);
  r.field("openPhoneButton", openPhoneButton);
  r.field("closePhoneButton", closePhoneButton);
  r.field("phoneUI", phoneUI);
  r.field("statusText", statusText);
}

void RadioController::onStart() {
  auto& aw = world().systemOrAdd<AudioWorld>();
  for (const auto& path : musicTracks) {
    // A clip that fails to load is logged and left out, so currentTrackIndex counts loaded tracks,
    // not entries of musicTracks.
    auto clip = aw.clip(path);
    if (clip)
      tracks_.push_back(clip.value());
    else
      log().error("RadioController on '" + gameObject().path() + "': " + clip.error());
  }
  playButton->onClick.addListener(*this, &RadioController::ToggleRadio);
  nextButton->onClick.addListener(*this, &RadioController::NextTrack);
  openPhoneButton->onClick.addListener(*this, &RadioController::OpenPhone);
  closePhoneButton->onClick.addListener(*this, &RadioController::ClosePhone);
  phoneUI->setActive(false);
  UpdateStatusText();
}

void RadioController::onFrame() {
  // A track that ended gives way to the next, so "on" always means something plays; a source
  // that cannot play at all turns the radio off.
  if (!isPlaying || audioSource->isPlaying()) return;
  // isPlaying is still true here, which is what makes NextTrack start the clip and not just move
  // the index.
  NextTrack();
  if (!audioSource->isPlaying()) {
    isPlaying = false;
    UpdateStatusText();
  }
}

void RadioController::UpdateStatusText() {
  statusText->text = isPlaying ? "Rádio Ligada" : "Rádio Desligada";
}

void RadioController::ToggleRadio() {
  if (isPlaying) {
    audioSource->stop();
    isPlaying = false;
  } else {
    PlayCurrentTrack();
    // With no tracks nothing plays, and the radio stays off.
    isPlaying = !tracks_.empty();
  }
  UpdateStatusText();
}

void RadioController::PlayCurrentTrack() {
  if (tracks_.empty()) return;
  audioSource->setClip(at(tracks_, currentTrackIndex));
  audioSource->play();
}

void RadioController::NextTrack() {
  if (tracks_.empty()) return;
  // The empty check must come first, as a remainder by zero is undefined. A single track gives (0
  // + 1) % 1 = 0 and repeats.
  currentTrackIndex = (currentTrackIndex + 1) % static_cast<int>(tracks_.size());
  if (isPlaying) PlayCurrentTrack();
}

}  // namespace motorua
