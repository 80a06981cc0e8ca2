/*
 * Fills a type registry with the bike's components, so that content can refer to them by string.
 * Each component is added before its bindable methods, which repeat its type name and pair a
 * method name with a member pointer. The strings are independent of the C++ identifiers: renaming
 * a class or method in code does not change the name that content must use.
 */
#include "bike/BikeTypes.h"

#include "bike/FrontWheel.h"
#include "bike/HandController.h"
#include "bike/ManualGearShift.h"
#include "bike/MotoAnimController.h"
#include "bike/MotoController.h"
#include "bike/MotoProceduralIKHandler.h"
#include "bike/MotoSuspensionManager.h"
#include "bike/RiderCounterSteerLean.h"
#include "platform/anim/AnimSystem.h"

namespace motorua {

void registerBikeTypes(TypeRegistry& types) {
  registerAnimTypes(types);  // every bike carries its rider's rig
  types.add<MotoController>("MotoController");
  types.method<MotoController>("MotoController", "AtivarCarona", &MotoController::AtivarCarona);
  types.method<MotoController>("MotoController", "DesativarCarona",
                               &MotoController::DesativarCarona);
  // The extra template argument is the bool the bound call passes on; the other methods here are
  // bound without an argument.
  types.method<MotoController, bool>("MotoController", "FreezeAll", &MotoController::FreezeAll);
  types.add<MotoSuspensionManager>("MotoSuspensionManager");
  types.add<MotoProceduralIKHandler>("MotoProceduralIKHandler");
  types.add<MotoAnimController>("MotoAnimController");
  types.method<MotoAnimController>("MotoAnimController", "Respawn", &MotoAnimController::Respawn);
  types.add<RiderCounterSteerLean>("RiderCounterSteerLean");
  types.add<HandController>("HandController");
  types.add<FrontWheel>("FrontWheel");
  types.add<ManualGearShift>("ManualGearShift");
  types.method<ManualGearShift>("ManualGearShift", "IncreaseGear", &ManualGearShift::IncreaseGear);
  types.method<ManualGearShift>("ManualGearShift", "DecreaseGear", &ManualGearShift::DecreaseGear);
  // The ã makes this name depend on encoding: content must spell it with the same bytes, composed
  // or decomposed alike, for an exact string match.
  types.method<ManualGearShift>("ManualGearShift", "AlterarTransmissão",
                                &ManualGearShift::AlterarTransmissão);
}

}  // namespace motorua
