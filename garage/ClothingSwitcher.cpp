/*
 * Keeps one item of a list active and its index in the preference store. Starting loads the index
 * and shows that item without writing anything back. Stepping changes the index first, then hides
 * every item, shows the new one and stores the index.
 */
#include "garage/ClothingSwitcher.h"

#include "platform/core/Prefs.h"
#include "platform/core/World.h"

namespace motorua {

void ClothingSwitcher::reflect(Reflector& r) {
  r.field("clothingItems", clothingItems);
  r.field("currentIndex", currentIndex);
  r.field("clothingIndexStoreKey", clothingIndexStoreKey);
}

void ClothingSwitcher::onStart() {
  LoadClothingIndex();
  HideAllClothing();
  ShowClothingItem(currentIndex);
}

void ClothingSwitcher::LoadClothingIndex() {
  const PrefStore& prefs = world().prefs();
  currentIndex = prefs.hasKey(clothingIndexStoreKey) ? prefs.getInt(clothingIndexStoreKey) : 0;
}

void ClothingSwitcher::HideAllClothing() {
  for (auto& item : clothingItems)
    if (item) item->setActive(false);
}

void ClothingSwitcher::ShowClothingItem(int index) {
  // An index stored earlier may lie outside the list as it is now: then nothing shows.
  if (index >= 0 && index < int(clothingItems.size()) && clothingItems[size_t(index)])
    clothingItems[size_t(index)]->setActive(true);
}

void ClothingSwitcher::NextClothing() {
  // With three items, index 2 steps to 3 and wraps to 0; a stored index past the end also comes
  // back to 0.
  if (++currentIndex >= int(clothingItems.size())) currentIndex = 0;
  UpdateClothing();
}

void ClothingSwitcher::PreviousClothing() {
  // From index 0 the step gives -1, which wraps to 2 in a list of three.
  if (--currentIndex < 0) currentIndex = int(clothingItems.size()) - 1;
  UpdateClothing();
}

void ClothingSwitcher::UpdateClothing() {
  HideAllClothing();
  ShowClothingItem(currentIndex);
  SaveClothingIndex();
}

void ClothingSwitcher::SaveClothingIndex() {
  world().prefs().setInt(clothingIndexStoreKey, currentIndex);
}

}  // namespace motorua
