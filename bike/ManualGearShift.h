#pragma once
// The gear HUD: switches the bike between automatic and manual gears and holds the manual gear
// the rider picked with the shift buttons. One per game scene, on the object tagged
// "UI/UIMarcha"; the local bike's physics step reads it directly.

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Graphic.h"

namespace motorua {

class ManualGearShift : public Component {
 public:
  Ref<Text> gearText;                     // label showing the manual gear
  int currentGearIndex = 0;               // index into gears of the selected manual gear
  std::vector<int> gears{1, 2, 3, 4, 5};  // the selectable manual gears
  int MarchaAtual = 0;                    // the selected manual gear; 1 once the HUD has started
  bool TransmissãoManual = false;         // true: manual gears; false: automatic
  Ref<GameObject> MarcadorImage;          // manual-mode marker, shown only in manual mode
  Ref<GameObject> Reduzir;                // shift-down button, shown only in manual mode
  Ref<GameObject> Aumentar;               // shift-up button, shown only in manual mode
  Ref<GameObject> MarchaText;             // gear text object, shown only in manual mode

  void IncreaseGear();
  void DecreaseGear();
  /// Shows the selected gear and makes it the manual gear; without a label nothing changes.
  void UpdateGearUI();
  /// Flips between manual and automatic and shows or hides the manual-mode objects.
  void AlterarTransmissão();
  /// The selected gear; an index outside gears is a missing reference.
  int GetCurrentGear() const;

  void reflect(Reflector& r) override;
  void onStart() override;
};

}  // namespace motorua
