#include "shell/ShellTypes.h"

#include "shell/CarregarMoto.h"
#include "shell/FecharJogo.h"
#include "shell/Loading.h"
#include "shell/TrocarCena.h"
#include "shell/UIManager.h"

namespace motorua {

void registerShellTypes(TypeRegistry& types) {
  types.add<Loading>("Loading");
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
}

}  // namespace motorua
