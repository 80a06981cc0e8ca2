#pragma once
// The colour editor's picker: each change paints the dropdown's slot of the chosen part on this
// device and stores it; the colours reach the other players when the part is left.

#include "garage/ModPiece.h"
#include "platform/core/Component.h"
#include "platform/ui/ColorPicker.h"

namespace motorua {

class World;

class OficinaColorPickerController : public Component {
 public:
  static Ref<OficinaColorPickerController> Instance(World& world);

  /// Every colour change of the picker on this object.
  void ChangeColorFalse(Color c);
  /// Loads the colour of slot `index` of the dropdown (1: Secondary, else Primary) into the
  /// scene's picker.
  void UpdateController(int index, ModPiece& p);

  void onCreate() override;
};

}  // namespace motorua
