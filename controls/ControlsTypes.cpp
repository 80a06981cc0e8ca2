/*
 * Fills the type registry with the control and camera components, pairing each C++ class with the
 * name that content uses for it. Methods that scenes bind are registered separately, under their
 * type's name and their own. The strings are the contract with content: a class or method may be
 * renamed in C++ as long as its string stays the same.
 */
#include "controls/ControlsTypes.h"

#include "controls/ButtonController.h"
#include "controls/CameraHolder.h"
#include "controls/CameraSwitcher.h"
#include "controls/Cinetouch.h"
#include "controls/GetOnlyPosition.h"
#include "controls/MobileButtonHandler.h"
#include "controls/MobileController.h"
#include "controls/MobileController0.h"
#include "controls/MobileController23.h"
#include "controls/MotoCamera.h"
#include "controls/MotoPerfectMouseLook.h"
#include "controls/MotoTPSCamSwitch.h"
#include "controls/Movement.h"
#include "controls/RotateInYAxis.h"
#include "controls/TouchField.h"
#include "controls/TrocarCamera.h"
#include "controls/cameraPrint.h"
#include "controls/changePosePrint.h"

namespace motorua {

void registerControlsTypes(TypeRegistry& types) {
  types.add<MobileButtonHandler>("MobileButtonHandler");
  types.add<MobileController0>("MobileController0");
  types.method("MobileController0", "ChangeControllerMode",
               &MobileController0::ChangeControllerMode);
  types.add<MobileController>("MobileController");
  // Takes a float, so the scene control bound to it has to supply the value.
  types.method("MobileController", "DefinirSensibilidade", &MobileController::DefinirSensibilidade);
  // Has no behaviour, but removing the entry would break templates that still name it.
  types.add<MobileController23>("MobileController23");

  types.add<MotoCamera>("MotoCamera");
  types.add<MotoPerfectMouseLook>("MotoPerfectMouseLook");
  types.add<TrocarCamera>("TrocarCamera");
  // Singular here, while the similar method of CameraSwitcher is plural; the two names are not
  // interchangeable.
  types.method("TrocarCamera", "SwitchCamera", &TrocarCamera::SwitchCamera);
  types.add<CameraHolder>("CameraHolder");
  types.add<MotoTPSCamSwitch>("MotoTPSCamSwitch");

  types.add<CameraSwitcher>("CameraSwitcher");
  types.method("CameraSwitcher", "SwitchCameras", &CameraSwitcher::SwitchCameras);
  // Called directly, this changes priorities but not the stored index, so the next SwitchCameras
  // continues from the old position.
  types.method("CameraSwitcher", "SetActiveCamera", &CameraSwitcher::SetActiveCamera);
  types.add<TouchField>("TouchField");
  types.add<Cinetouch>("Cinetouch");

  // The lower-case initial is part of the registered name.
  types.add<cameraPrint>("cameraPrint");
  types.method("cameraPrint", "activate", &cameraPrint::activate);
  types.method("cameraPrint", "setVertical", &cameraPrint::setVertical);
  types.add<changePosePrint>("changePosePrint");
  types.method("changePosePrint", "setPose", &changePosePrint::setPose);

  types.add<ButtonController>("ButtonController");
  types.add<GetOnlyPosition>("GetOnlyPosition");
  types.add<Movement>("Movement");
  types.add<RotateInYAxis>("RotateInYAxis");
}

}  // namespace motorua
