#pragma once
// Shows one clothing item of a list at a time, cycles through them with wrap-around and keeps
// the choice on the device (under "CurrentClothingIndex" unless the scene names another key).

#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

namespace motorua {

class ClothingSwitcher : public Component {
 public:
  std::vector<Ref<GameObject>> clothingItems;  // in cycling order
  int currentIndex = 0;                        // the item shown
  std::string clothingIndexStoreKey = "CurrentClothingIndex";

  void NextClothing();
  void PreviousClothing();
  void SaveClothingIndex();

  void reflect(Reflector& r) override;
  void onStart() override;

 private:
  void LoadClothingIndex();
  void HideAllClothing();
  void ShowClothingItem(int index);
  void UpdateClothing();
};

}  // namespace motorua
