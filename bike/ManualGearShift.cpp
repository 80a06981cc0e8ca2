/*
 * Steps an index through gears and copies the gear found there to the label and to MarchaAtual,
 * which MotoController reads every frame. A separate flag, TransmissãoManual, picks the gearbox
 * the physics step runs; flipping it leaves the selected gear as it was.
 */
#include "bike/ManualGearShift.h"

#include <string>

namespace motorua {

void ManualGearShift::IncreaseGear() {
  // The cast keeps the bound signed: five gears stop the index at 4, and an empty list gives -1,
  // where an unsigned size would wrap to a huge bound.
  if (currentGearIndex < static_cast<int>(gears.size()) - 1) {
    ++currentGearIndex;
    UpdateGearUI();
  }
}

void ManualGearShift::DecreaseGear() {
  if (currentGearIndex > 0) {
    --currentGearIndex;
    UpdateGearUI();
  }
}

void ManualGearShift::UpdateGearUI() {
  if (!gearText) return;
  int gear = at(gears, currentGearIndex);
  gearText->text = std::to_string(gear);
  MarchaAtual = gear;
}

void ManualGearShift::AlterarTransmissão() {
  TransmissãoManual = !TransmissãoManual;
  MarcadorImage->setActive(TransmissãoManual);
  Reduzir->setActive(TransmissãoManual);
  Aumentar->setActive(TransmissãoManual);
  MarchaText->setActive(TransmissãoManual);
}

int ManualGearShift::GetCurrentGear() const {
  return at(gears, currentGearIndex);
}

void ManualGearShift::reflect(Reflector& r) {
  r.field("gearText", gearText);
  r.field("currentGearIndex", currentGearIndex);
  r.field("gears", gears);
  r.field("MarchaAtual", MarchaAtual);
  r.field("TransmissãoManual", TransmissãoManual);
  r.field("MarcadorImage", MarcadorImage);
  r.field("Reduzir", Reduzir);
  r.field("Aumentar", Aumentar);
  r.field("MarchaText", MarchaText);
}

void ManualGearShift::onStart() {
  UpdateGearUI();
}

}  // namespace motorua
