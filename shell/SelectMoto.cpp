#include "shell/SelectMoto.h"

#include <cstdint>
#include <string>

#include "platform/core/World.h"
#include "platform/ui/Button.h"

namespace motorua {

void SelectMoto::reflect(Reflector& r) {
  r.field("bikes", bikes);
  r.field("SelectedIndexBike", SelectedIndexBike);
  r.field("SubscribePanels", SubscribePanels);
  r.field("SelectBtn", SelectBtn);
}

void SelectMoto::onStart() {
  PrefStore& prefs = world().prefs();
  for (size_t i = 0; i < bikes.size(); ++i)
    bikes[i].isUnlocked = prefs.getInt(unlockKey(static_cast<int>(i)), 0) == 1;
  SelectedIndexBike = prefs.getInt("Selected", 0);
  // A position stored by a version with more bikes starts the carousel at its first bike.
  if (SelectedIndexBike < 0 || SelectedIndexBike >= static_cast<int>(bikes.size()))
    SelectedIndexBike = 0;
  // A step hides only the bike it leaves, so every other one goes first: a restored position
  // would otherwise show beside the bike the scene left active.
  for (size_t i = 0; i < bikes.size(); ++i)
    if (static_cast<int>(i) != SelectedIndexBike) bikes[i].bikeObj->setActive(false);
  MoveIndex(0);
  world().app().setTargetFrameRate(60);
}

void SelectMoto::MoveIndex(int amount) {
  int old = SelectedIndexBike;
  std::int64_t wanted = std::int64_t{old} + amount;
  // A step that would leave the list is refused whole: no wrap, no stop at the end.
  int next = wanted >= 0 && wanted < static_cast<std::int64_t>(bikes.size())
                 ? static_cast<int>(wanted)
                 : old;
  SelectedIndexBike = next;
  log().info("Moto anterior: " + std::to_string(old));

  const Bike& shown = bikes.at(static_cast<size_t>(next));
  bikes.at(static_cast<size_t>(old)).bikeObj->setActive(false);
  shown.bikeObj->setActive(true);
  for (auto& panel : SubscribePanels) panel->setActive(false);
  bool locked = shown.locked();
  log().info(locked ? "Bloqueada: True" : "Bloqueada: False");
  SubscribePanels.at(static_cast<size_t>(shown.PanelSelected))->setActive(locked);
  if (Button* confirm = SelectBtn->getComponent<Button>()) confirm->setEnabled(!locked);
  world().prefs().setInt("Selected", SelectedIndexBike);
}

void SelectMoto::MotoSelect() {
  world().prefs().setInt("IdBike", SelectedIndexBike);
}

void SelectMoto::PlayGame() {
  world().prefs().setInt("Mode", 2);
  world().loadScene(2);
}

void SelectMoto::UnlockMoto(const std::string& link) {
  log().info("Unlocked!");
  bikes.at(static_cast<size_t>(SelectedIndexBike)).isUnlocked = true;
  world().prefs().setInt(unlockKey(SelectedIndexBike), 1);
  MoveIndex(0);
  // The helmet path unlocks with no link to open.
  if (link.empty()) return;
  if (auto opened = world().app().openUrl(link); !opened)
    log().warning("Link '" + link + "' not opened: " + opened.error());
}

}  // namespace motorua
