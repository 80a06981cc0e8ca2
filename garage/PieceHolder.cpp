#include "garage/PieceHolder.h"

#include "garage/OficinaDropdownController.h"
#include "garage/OficinaMenu.h"
#include "platform/core/World.h"
#include "platform/ui/ColorPicker.h"

namespace motorua {

namespace {
struct LastPiece : WorldSystem {
  explicit LastPiece(World&) {}
  Ref<ModPiece> piece;
};
}  // namespace

Ref<ModPiece>& PieceHolder::lastPiece(World& world) {
  return world.systemOrAdd<LastPiece>().piece;
}

void PieceHolder::SetPiece() {
  World& w = world();
  Ref<ModPiece>& last = lastPiece(w);
  if (last) last->ColorsUpdate();  // the colours of the part chosen before reach the others
  thisCategory->active.set(index);
  ModPiece& part = *at(thisCategory->pieces, index);

  std::vector<std::string> names;
  std::vector<ColorSlot> slots;
  for (ColorSlot s : {ColorSlot::Primary, ColorSlot::Secondary}) {
    if (!part.slot(s).enabled) continue;
    names.push_back(part.slot(s).name);
    slots.push_back(s);
  }
  Ref<OficinaDropdownController> dropdown = OficinaDropdownController::Instance(w);
  dropdown->SetOptions(names, part, slots);

  GameObject& editor = *OficinaMenu::Instance(w)->ColorSelector;
  if (auto slot = dropdown->selectedSlot()) {
    // A slot left without a material keeps the picker's colour rather than failing here.
    if (auto c = part.shownColor(*slot))
      if (auto* picker = editor.getComponentInChildren<ColorPicker>(true)) picker->setColor(*c);
  }
  editor.setActive(!names.empty());
  last = &part;
}

}  // namespace motorua
