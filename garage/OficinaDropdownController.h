#pragma once
// The colour editor's slot dropdown: lists the chosen part's recolourable slots. Each option
// remembers which slot it stands for, so a slot is never picked by its text.

#include <optional>
#include <string>
#include <vector>

#include "garage/ModPiece.h"
#include "platform/core/Component.h"
#include "platform/ui/Dropdown.h"

namespace motorua {

class World;

class OficinaDropdownController : public Component {
 public:
  Ref<Dropdown> dropdown;  // on this object
  Ref<ModPiece> piece;     // the part whose slots are listed

  static Ref<OficinaDropdownController> Instance(World& world);

  /// Fills the dropdown without raising its change event; the first option is chosen.
  /// `slots` names the slot of each option (the part's enabled slots, Primary first).
  void SetOptions(const std::vector<std::string>& options, ModPiece& p,
                  std::vector<ColorSlot> slots);
  /// The text of the chosen option, "" when there is none.
  std::string GetValue() const;
  /// The slot of the chosen option, nullopt when there is none.
  std::optional<ColorSlot> selectedSlot() const;
  /// The dropdown's change event: loads that slot's colour into the picker.
  void SelectMaterial(int index);

  void onCreate() override;

 private:
  std::vector<ColorSlot> slots_;
};

}  // namespace motorua
