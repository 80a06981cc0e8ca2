/*
 * Links the colour picker to the part chosen in the dropdown, in both directions. Choosing a slot
 * loads its shown colour into the picker, and a picker change paints that slot through the part's
 * setColor, which also stores it.
 */
#include "garage/OficinaColorPickerController.h"

#include "garage/OficinaDropdownController.h"
#include "platform/core/SceneInstance.h"

namespace motorua {

Ref<OficinaColorPickerController> OficinaColorPickerController::Instance(World& world) {
  return SceneInstance<OficinaColorPickerController>::of(world);
}

void OficinaColorPickerController::onCreate() {
  SceneInstance<OficinaColorPickerController>::claim(world(), *this);
  if (auto* picker = gameObject().getComponent<ColorPicker>())
    picker->onColorChanged.addListener(*this, &OficinaColorPickerController::ChangeColorFalse);
}

void OficinaColorPickerController::UpdateController(int index, ModPiece& p) {
  // The index is only a fallback. For a part with just its Secondary slot enabled, option 0 means
  // Secondary, which the index alone would turn into Primary; the dropdown's own slot list
  // corrects that.
  ColorSlot slot = index == 1 ? ColorSlot::Secondary : ColorSlot::Primary;
  if (auto dd = OficinaDropdownController::Instance(world()); dd && dd->piece == &p)
    if (auto s = dd->selectedSlot()) slot = *s;
  auto c = p.shownColor(slot);
  if (!c) return;  // a slot without a material leaves the picker as it is
  world().findObjectOfType<ColorPicker>()->setColor(*c);
}

void OficinaColorPickerController::ChangeColorFalse(Color c) {
  Ref<OficinaDropdownController> dd = OficinaDropdownController::Instance(world());
  if (!dd || !dd->piece) return;
  auto slot = dd->selectedSlot();
  // With no part or no chosen option, a picker change paints nothing.
  if (!slot) return;
  dd->piece->setColor(*slot, c);
  if (auto* picker = gameObject().getComponent<ColorPicker>()) picker->setStartingColor(c);
}

}  // namespace motorua
