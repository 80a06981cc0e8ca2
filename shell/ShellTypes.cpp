/*
 * Fills the type registry with the shell's components, each under a content name, and with those
 * of their methods that content can call by name. Scene files refer to both by these strings, as
 * in a button's "component" and "method" entries, so renaming a string here breaks the scenes that
 * use it, while renaming a C++ class alone does not. Field names are not listed here: they come
 * from each component's reflect.
 */
#include "shell/ShellTypes.h"

#include "shell/AbrirFechar.h"
#include "shell/AutoSwitch.h"
#include "shell/BotaoOtimizar.h"
#include "shell/CanvasSwitch.h"
#include "shell/CarregarMoto.h"
#include "shell/ClosePanel.h"
#include "shell/DinheiroCarteira.h"
#include "shell/DisableAndEnable.h"
#include "shell/FecharJogo.h"
#include "shell/Fps.h"
#include "shell/Link.h"
#include "shell/Loading.h"
#include "shell/OpenLink.h"
#include "shell/OptionsMenu.h"
#include "shell/PainelBloqueioEUnlock.h"
#include "shell/ScreensRandomizer.h"
#include "shell/SelectMoto.h"
#include "shell/TextController.h"
#include "shell/ToggleObject.h"
#include "shell/TrocarCena.h"
#include "shell/UIManager.h"

namespace motorua {

void registerShellTypes(TypeRegistry& types) {
  // Start-up and scene flow.
  types.add<Loading>("Loading");
  // StartGame is also what the component's own timer calls, so a bound control reaches the same
  // scene load without the wait.
  types.method("Loading", "StartGame", &Loading::StartGame);
  types.add<UIManager>("UIManager");
  types.method("UIManager", "ShowMenu", &UIManager::ShowMenu);
  types.method("UIManager", "HideMenu", &UIManager::HideMenu);
  types.method("UIManager", "OnUserClickAdsSettings", &UIManager::OnUserClickAdsSettings);
  types.add<TrocarCena>("TrocarCena");
  types.method("TrocarCena", "SwitchScene", &TrocarCena::SwitchScene);
  types.add<FecharJogo>("FecharJogo");
  types.method("FecharJogo", "SairDoJogo", &FecharJogo::SairDoJogo);
  types.add<CarregarMoto>("CarregarMoto");
  types.method("CarregarMoto", "SelectCharacter", &CarregarMoto::SelectCharacter);
  types.method("CarregarMoto", "MENU", &CarregarMoto::MENU);

  // The bike carousel and its unlocks.
  types.add<SelectMoto>("SelectMoto");
  // Bound methods may take an argument: MoveIndex needs the step as an int, UnlockMoto the link as
  // a string.
  types.method("SelectMoto", "MoveIndex", &SelectMoto::MoveIndex);
  types.method("SelectMoto", "MotoSelect", &SelectMoto::MotoSelect);
  types.method("SelectMoto", "PlayGame", &SelectMoto::PlayGame);
  types.method("SelectMoto", "UnlockMoto", &SelectMoto::UnlockMoto);
  types.add<Link>("Link");
  types.method("Link", "UnlockMoto", &Link::UnlockMoto);
  // No method is bound, as this panel checks its keys by itself every frame.
  types.add<PainelBloqueioEUnlock>("PainelBloqueioEUnlock");

  // The wallet.
  types.add<DinheiroCarteira>("DinheiroCarteira");
  types.method("DinheiroCarteira", "Dinheiro", &DinheiroCarteira::Dinheiro);
  types.method("DinheiroCarteira", "Diamantes", &DinheiroCarteira::Diamantes);
  types.method("DinheiroCarteira", "trocadiamantes", &DinheiroCarteira::trocadiamantes);
  types.method("DinheiroCarteira", "LiberarSkin", &DinheiroCarteira::LiberarSkin);

  // The game's options.
  types.add<OptionsMenu>("OptionsMenu");
  // The three quality methods take no argument and stand in for the private setQuality, while the
  // volume, the two switches and the spawn point each receive a value.
  types.method("OptionsMenu", "SetVolume", &OptionsMenu::SetVolume);
  types.method("OptionsMenu", "high", &OptionsMenu::high);
  types.method("OptionsMenu", "Med", &OptionsMenu::Med);
  types.method("OptionsMenu", "low", &OptionsMenu::low);
  types.method("OptionsMenu", "SetShadows", &OptionsMenu::SetShadows);
  types.method("OptionsMenu", "SetMode", &OptionsMenu::SetMode);
  types.method("OptionsMenu", "Respawn", &OptionsMenu::Respawn);
  // The content name is spelled with "ã" while the class name has a plain "a"; the two are not
  // interchangeable.
  types.add<BotaoOtimizar>("BotãoOtimizar");
  types.add<CanvasSwitch>("CanvasSwitch");
  types.add<TextController>("TextController");

  // Panel helpers.
  types.add<ClosePanel>("ClosePanel");
  types.method("ClosePanel", "Close", &ClosePanel::Close);
  types.add<AbrirFechar>("AbrirFechar");
  types.method("AbrirFechar", "showIt", &AbrirFechar::showIt);
  types.method("AbrirFechar", "hideIt", &AbrirFechar::hideIt);
  types.add<ToggleObject>("ToggleObject");
  types.method("ToggleObject", "Toggle", &ToggleObject::Toggle);
  types.add<DisableAndEnable>("DisableAndEnable");
  types.add<OpenLink>("OpenLink");
  types.method("OpenLink", "OpenTheLink", &OpenLink::OpenTheLink);
  types.add<ScreensRandomizer>("ScreensRandomizer");
  // The class has no behaviour, but scenes that hold it still name the type.
  types.add<Fps>("Fps");
  types.add<AutoSwitch>("AutoSwitch");
}

}  // namespace motorua
