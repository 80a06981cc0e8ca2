#include "bike/BikeTypes.h"

#include "bike/ManualGearShift.h"
#include "bike/MotoController.h"
#include "bike/MotoProceduralIKHandler.h"
#include "bike/MotoSuspensionManager.h"

namespace motorua {

void registerBikeTypes(TypeRegistry& types) {
  types.add<MotoController>("MotoController");
  types.method<MotoController>("MotoController", "AtivarCarona", &MotoController::AtivarCarona);
  types.method<MotoController>("MotoController", "DesativarCarona",
                               &MotoController::DesativarCarona);
  types.method<MotoController, bool>("MotoController", "FreezeAll", &MotoController::FreezeAll);
  types.add<MotoSuspensionManager>("MotoSuspensionManager");
  types.add<MotoProceduralIKHandler>("MotoProceduralIKHandler");
  types.add<ManualGearShift>("ManualGearShift");
  types.method<ManualGearShift>("ManualGearShift", "IncreaseGear", &ManualGearShift::IncreaseGear);
  types.method<ManualGearShift>("ManualGearShift", "DecreaseGear", &ManualGearShift::DecreaseGear);
  types.method<ManualGearShift>("ManualGearShift", "AlterarTransmissão",
                                &ManualGearShift::AlterarTransmissão);
}

}  // namespace motorua
