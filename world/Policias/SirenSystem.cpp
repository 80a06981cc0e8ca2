/*
 * The button only flips the replicated flag; the sound follows from its change handler and the
 * lamps from onFrame, which reads the flag each frame. onStart colours and darkens both lamps
 * before it subscribes the handler.
 */
#include "world/Policias/SirenSystem.h"

#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/core/World.h"

namespace motorua {

void SirenSystem::reflect(Reflector& r) {
  r.field("sirenMesh", sirenMesh);
  r.field("siren1Index", siren1Index);
  r.field("siren2Index", siren2Index);
  r.field("sirenSounds", sirenSounds);
  r.field("sirenActive", sirenActive);
  r.field("time", time);
  r.field("selectedSiren", selectedSiren);
}

void SirenSystem::onStart() {
  sirenMesh->material(siren1Index).setEmissionColor(kLampColor);
  sirenMesh->material(siren2Index).setEmissionColor(kLampColor);
  ResetValues();
  sirenActive.onValueChanged.add([this](bool last, bool curr) {
    world().guarded("SirenSystem.OnSirenChange", this, [&] { OnSirenChange(last, curr); });
  });
}

void SirenSystem::StartStopSiren() {
  sirenActive.set(!sirenActive.value());
}

void SirenSystem::OnSirenChange(bool, bool curr) {
  if (curr) {
    // Only sounds that are there: an empty list plays nothing.
    std::vector<AudioSource*> sounds;
    for (auto& s : sirenSounds)
      if (AudioSource* a = s.get()) sounds.push_back(a);
    // The lamps alternate all the same, since onFrame does not depend on a sound.
    if (sounds.empty()) return;
    int pick = Random::of(world()).range(0, static_cast<int>(sounds.size()));
    sounds[static_cast<size_t>(pick)]->play();
    return;
  }
  // The sound picked at switch-on is not remembered, so all of them are stopped.
  for (auto& s : sirenSounds)
    if (AudioSource* a = s.get()) a->stop();
  ResetValues();
}

void SirenSystem::lamp(int index, bool lit) {
  Material& m = sirenMesh->material(index);
  if (lit)
    m.enableKeyword(Material::kEmissionKeyword);
  else
    m.disableKeyword(Material::kEmissionKeyword);
}

// Leaves selectedSiren as it is, so the next switch-on begins with the lamp that was not lit last.
void SirenSystem::ResetValues() {
  lamp(siren1Index, false);
  lamp(siren2Index, false);
  time = 0;
}

void SirenSystem::onFrame() {
  if (!sirenActive.value()) return;
  time += static_cast<float>(world().deltaTime());
  // Both lamps stay dark through the first phase after a reset.
  if (time < kPhase) return;
  // Holds the value from before the flip: false lights lamp 1 and darkens lamp 2, and the next
  // phase does the reverse.
  bool second = selectedSiren;
  selectedSiren = !selectedSiren;
  // Darken first: with both indices on one material the lit one wins.
  lamp(second ? siren1Index : siren2Index, false);
  lamp(second ? siren2Index : siren1Index, true);
  time = 0;
}

}  // namespace motorua
