#pragma once
// Turn signals, hazard lights and the brake light of a player bike, seen on every copy: the
// owner switches the three signal modes (one at a time) with HUD buttons and publishes the
// brake flag every frame from the brake button; every copy blinks its lamps from the flags and
// lights its brake lamp, and the owner's copy blinks the HUD icons too.

#include <vector>

#include "bike/CrashState.h"
#include "controls/MobileController0.h"
#include "platform/net/NetworkBehaviour.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/Graphic.h"
#include "world/SetasConfig.h"

namespace motorua {

class PiscaAlertaSetasSystem : public NetworkBehaviour {
 public:
  static constexpr Color kHazardIconColor{1, 0, 0, 1};
  static constexpr Color kIdleIconColor{1, 1, 1, 1};
  static constexpr Color kBrakeColor{1, 0, 0, 1};

  Ref<MeshRenderer> TraseiraMesh;             // rear mesh holding the brake-lamp material
  Ref<Image> SetaDireita, SetaEsquerda;       // the HUD's right and left arrows (owner's screen)
  Ref<Image> PiscaAlerta;                     // the HUD's hazard icon
  std::vector<Ref<SetasConfig>> setasConfig;  // the bike's lamp meshes
  int luzDeFreioIndex = -1;  // the brake lamp's material on TraseiraMesh; -1: no brake lamp
  float frequency = 0.4f;    // seconds of one blink phase

  Ref<MobileController0> mb;  // the driving controls, owner's copy only
  Ref<CrashState> mt;         // the crash flag
  float time = 0;             // seconds into the current blink phase
  bool Switch = true;         // the next phase change lights (true) or darkens (false)

  // Replicated, in this order.
  NetVar<bool> piscaAlerta{this, false};  // hazard lights on
  NetVar<bool> left{this, false};         // left signal on
  NetVar<bool> right{this, false};        // right signal on
  NetVar<bool> luzDeFreio{this, false};   // brake light on

  void ActivateSetaEsquerda();
  void ActivateSetaDireita();
  void ActivatePiscaAlerta();
  void OnChangeAny(bool last, bool curr);
  void OnLuzDeFreio(bool last, bool curr);
  /// All signals dark, the owner's icons white.
  void Reset();
  /// Switches the emission of material `index` of TraseiraMesh; nothing for -1.
  void EnableDisableEmission(bool enable, int index);

  void reflect(Reflector& r) override;
  void onStart() override;
  void onFrame() override;

 private:
  enum class Mode { Hazard, Left, Right };
  void toggle(Mode mode);
  void blink(Mode mode, bool lit);
  void tint(Ref<Image>& icon, Color c);
  bool thrownOff() const;
};

}  // namespace motorua
