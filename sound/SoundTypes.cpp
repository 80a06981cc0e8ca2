/*
 * Ties the strings that content uses to the C++ component types, and to the methods that scenes
 * may call by name.
 */
#include "sound/SoundTypes.h"

#include "sound/AudioSystem.h"
#include "sound/ButtonSound.h"
#include "sound/ColliderSound.h"
#include "sound/EsquentarEscape.h"
#include "sound/Kestro_Vorn2.h"
#include "sound/MotoSound.h"
#include "sound/ObjectSound.h"
#include "sound/RadioController.h"
#include "sound/SoundAndDisableScriptButton.h"

namespace motorua {

void registerSoundTypes(TypeRegistry& types) {
  types.add<AudioSystem>("AudioSystem");
  // The registered name leaves out the C++ namespace. Content depends on this string, so it has to
  // stay the same even if the class is moved or renamed.
  types.add<Tonvale::Kestro_Vorn2>("Kestro_Vorn2");
  types.method("Kestro_Vorn2", "Acelerar", &Tonvale::Kestro_Vorn2::Acelerar);
  types.add<RodaxScripts::MotoSound>("MotoSound");
  types.add<ColliderSound>("ColliderSound");
  types.add<ObjectSound>("ObjectSound");
  types.add<ButtonSound>("ButtonSound");
  types.method("ButtonSound", "PlayButtonPressSound", &ButtonSound::PlayButtonPressSound);
  types.method("ButtonSound", "PlayButtonReleaseSound", &ButtonSound::PlayButtonReleaseSound);
  types.add<SoundAndDisableScriptButton>("SoundAndDisableScriptButton");
  types.add<EsquentarEscape>("EsquentarEscape");
  types.method("EsquentarEscape", "IniciarAquecimento", &EsquentarEscape::IniciarAquecimento);
  types.method("EsquentarEscape", "PararAquecimento", &EsquentarEscape::PararAquecimento);
  // No methods are listed because RadioController connects its own buttons in onStart.
  types.add<RadioController>("RadioController");
}

}  // namespace motorua
