/*
 * Ties the garage's component classes, and those of their methods that are called by name, to
 * fixed strings. The strings are separate from the C++ identifiers, so renaming a class here
 * leaves content working, while changing a string breaks whatever refers to it. A method entry
 * repeats the type string of the add above it, and the two must stay equal.
 */
#include "garage/GarageTypes.h"

#include "garage/Category.h"
#include "garage/CategoryHolder.h"
#include "garage/ClothingSwitcher.h"
#include "garage/DragCamera.h"
#include "garage/ModPiece.h"
#include "garage/OficinaColorPickerController.h"
#include "garage/OficinaController.h"
#include "garage/OficinaDropdownController.h"
#include "garage/OficinaMenu.h"
#include "garage/OficinaSystem.h"
#include "garage/PieceHolder.h"
#include "garage/RotateAndScaleSlider.h"
#include "garage/TextureSwitcher.h"

namespace motorua {

void registerGarageTypes(TypeRegistry& types) {
  types.add<Category>("Category");
  types.add<ModPiece>("ModPiece");
  types.add<OficinaController>("OficinaController");
  types.add<OficinaSystem>("OficinaSystem");
  types.method("OficinaSystem", "EnterOficina", &OficinaSystem::EnterOficina);
  types.method("OficinaSystem", "SairOficina", &OficinaSystem::SairOficina);
  types.add<OficinaMenu>("OficinaMenu");
  types.add<CategoryHolder>("CategoryHolder");
  types.method("CategoryHolder", "GetPieces", &CategoryHolder::GetPieces);
  types.add<PieceHolder>("PieceHolder");
  types.method("PieceHolder", "SetPiece", &PieceHolder::SetPiece);
  types.add<OficinaDropdownController>("OficinaDropdownController");
  // Takes the index of the chosen option, as the dropdown's change event passes it.
  types.method("OficinaDropdownController", "SelectMaterial",
               &OficinaDropdownController::SelectMaterial);
  // ChangeColorFalse needs no name here, because the component adds it as a listener itself in
  // onCreate.
  types.add<OficinaColorPickerController>("OficinaColorPickerController");
  // No method is named for this one; its work hangs on the physics step override.
  types.add<DragCamera>("DragCamera");
  types.add<ClothingSwitcher>("ClothingSwitcher");
  types.method("ClothingSwitcher", "NextClothing", &ClothingSwitcher::NextClothing);
  types.method("ClothingSwitcher", "PreviousClothing", &ClothingSwitcher::PreviousClothing);
  types.method("ClothingSwitcher", "SaveClothingIndex", &ClothingSwitcher::SaveClothingIndex);
  types.add<TextureSwitcher>("TextureSwitcher");
  types.method("TextureSwitcher", "NextTexture", &TextureSwitcher::NextTexture);
  types.method("TextureSwitcher", "PreviousTexture", &TextureSwitcher::PreviousTexture);
  types.add<RotateAndScaleSlider>("RotateAndScaleSlider");
}

}  // namespace motorua
