/*
 * Ties the names that content files use in a component's "type" entry to the UI classes behind
 * them, so that content can name these components. It only fills the registry it is given and
 * keeps no state of its own.
 */
#include "platform/ui/UiTypes.h"

#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/ColorPicker.h"
#include "platform/ui/Dropdown.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Joystick.h"
#include "platform/ui/RectMask.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Toggle.h"
#include "platform/ui/VerticalLayout.h"
#include "platform/ui/VerticalLayoutGroup.h"

namespace motorua {

// Run this on a world's registry before loading content that names these types. Content refers to
// the strings, so changing one breaks the files that use it, while a C++ class can be renamed
// freely.
void registerUiTypes(TypeRegistry& types) {
  types.add<Canvas>("Canvas");
  types.add<RectTransform>("RectTransform");
  types.add<Image>("Image");
  types.add<Text>("Text");
  types.add<Button>("Button");
  types.add<Slider>("Slider");
  types.add<Toggle>("Toggle");
  types.add<Dropdown>("Dropdown");
  types.add<InputField>("InputField");
  types.add<RectMask>("RectMask");
  types.add<ScrollView>("ScrollView");
  types.add<VerticalLayout>("VerticalLayout");
  types.add<FixedJoystick>("FixedJoystick");
  types.add<FloatingJoystick>("FloatingJoystick");
  types.add<ColorPicker>("ColorPicker");
  types.add<VerticalLayoutGroup>("VerticalLayoutGroup");
}

}  // namespace motorua
