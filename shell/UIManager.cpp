/*
 * Switches panelMenu on and off, hidden from creation, and stores -1 under "npa" before it
 * requests scene 0.
 */
#include "shell/UIManager.h"

#include "platform/core/GameObject.h"
#include "platform/core/World.h"

namespace motorua {

void UIManager::onCreate() {
  panelMenu->setActive(false);
}

void UIManager::ShowMenu() {
  panelMenu->setActive(true);
}

void UIManager::HideMenu() {
  panelMenu->setActive(false);
}

void UIManager::OnUserClickAdsSettings() {
  world().prefs().setInt("npa", -1);
  world().loadScene(0);
}

}  // namespace motorua
