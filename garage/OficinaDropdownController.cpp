/*
 * Holds the chosen part and a slot list that runs parallel to the dropdown's options. The selected
 * position is turned into a slot through that list, and a selection change is passed on to the
 * colour picker.
 */
#include "garage/OficinaDropdownController.h"

#include "garage/OficinaColorPickerController.h"
#include "platform/core/SceneInstance.h"

namespace motorua {

Ref<OficinaDropdownController> OficinaDropdownController::Instance(World& world) {
  return SceneInstance<OficinaDropdownController>::of(world);
}

void OficinaDropdownController::onCreate() {
  dropdown = gameObject().getComponent<Dropdown>();
  SceneInstance<OficinaDropdownController>::claim(world(), *this);
}

void OficinaDropdownController::SetOptions(const std::vector<std::string>& options, ModPiece& p,
                                           std::vector<ColorSlot> slots) {
  dropdown->clearOptions();
  piece = &p;
  slots_ = std::move(slots);
  dropdown->addOptions(options);
  dropdown->setValue(0);
}

std::string OficinaDropdownController::GetValue() const {
  return dropdown->selectedText();
}

std::optional<ColorSlot> OficinaDropdownController::selectedSlot() const {
  const int i = dropdown->value();
  // The position must exist in both lists. With slots {Secondary}, value 0 gives Secondary and
  // value 1 gives nullopt.
  if (i < 0 || i >= int(slots_.size()) || i >= int(dropdown->options().size())) return std::nullopt;
  return slots_[size_t(i)];
}

void OficinaDropdownController::SelectMaterial(int index) {
  // SetOptions must have run first, since the part it set is dereferenced here.
  OficinaColorPickerController::Instance(world())->UpdateController(index, *piece);
}

}  // namespace motorua
