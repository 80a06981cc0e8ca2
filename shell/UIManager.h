#pragma once
// Shows and hides one panel from buttons, and restarts the game from the loading scene for the
// ads settings.

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

namespace motorua {

class UIManager : public Component {
 public:
  Ref<GameObject> panelMenu;  // hidden at creation, shown and hidden by buttons

  void reflect(Reflector& r) override { r.field("panelMenu", panelMenu); }
  void onCreate() override;
  void ShowMenu();
  void HideMenu();
  void OnUserClickAdsSettings();
};

}  // namespace motorua
