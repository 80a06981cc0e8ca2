#pragma once
// Police lights and siren on a player bike, seen and heard on every copy: the owner switches
// the siren; every copy alternates two red lamps every 0.4 s and, at each switch-on, plays one
// siren sound chosen at random. Sounds start and stop only on a change, so a copy made while
// the siren is on alternates its lamps in silence until the next switch.

#include <vector>

#include "platform/audio/AudioSource.h"
#include "platform/net/NetworkBehaviour.h"
#include "platform/render/MeshRenderer.h"

namespace motorua {

class SirenSystem : public NetworkBehaviour {
 public:
  static constexpr float kPhase = 0.4f;  // seconds each lamp stays lit
  static constexpr Color kLampColor{1, 0, 0, 1};

  Ref<MeshRenderer> sirenMesh;                // the mesh with the two lamp materials
  int siren1Index = 0;                        // the first lamp's material on sirenMesh
  int siren2Index = 0;                        // the second lamp's material
  std::vector<Ref<AudioSource>> sirenSounds;  // the sounds to choose from
  NetVar<bool> sirenActive{this, false};      // replicated: the siren is on
  float time = 0;                             // seconds into the current lamp phase
  bool selectedSiren = false;  // the next phase lights lamp 2 (true) or lamp 1 (false)

  /// The owner's siren button: switches the siren.
  void StartStopSiren();
  void OnSirenChange(bool last, bool curr);
  /// Both lamps dark, the phase restarted.
  void ResetValues();

  void reflect(Reflector& r) override;
  void onStart() override;
  void onFrame() override;

 private:
  void lamp(int index, bool lit);
};

}  // namespace motorua
