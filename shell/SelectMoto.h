#pragma once
// The menu's bike carousel: one bike shown at a time, stepped through by the arrows without
// wrapping, a lock panel over a locked bike, the confirmed bike stored for the ride.

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

namespace motorua {

/// One entry of the carousel; its index is the bike index everywhere ("IdBike").
struct Bike {
  Ref<GameObject> bikeObj;  // the model shown while this entry is current
  bool needToUnlock = false;
  bool isUnlocked = false;  // loaded from the store at start, set by an unlock
  int PanelSelected = 0;    // this bike's lock panel in SubscribePanels

  bool locked() const { return needToUnlock && !isUnlocked; }
  void reflect(Reflector& r) {
    r.field("bikeObj", bikeObj);
    r.field("needToUnlock", needToUnlock);
    r.field("isUnlocked", isUnlocked);
    r.field("PanelSelected", PanelSelected);
  }
};

class SelectMoto : public Component {
 public:
  std::vector<Bike> bikes;
  int SelectedIndexBike = 0;  // the entry shown
  std::vector<Ref<GameObject>> SubscribePanels;
  Ref<GameObject> SelectBtn;  // the confirm button, disabled while a locked bike is shown

  void reflect(Reflector& r) override;
  void onStart() override;
  void MoveIndex(int amount);
  void MotoSelect();
  void PlayGame();
  void UnlockMoto(const std::string& link);

  /// The store key that says bike `index` is unlocked.
  static std::string unlockKey(int index) { return "bikeUnlocked" + std::to_string(index); }
};

}  // namespace motorua
