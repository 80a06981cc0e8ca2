/*
 * Fills the registry that links names in content to C++ code: add ties a type name to a component
 * class, and method ties a type name and a method name to a member function. The strings are the
 * contract with the scenes, so a class can be renamed in C++ without touching content as long as
 * its string stays the same. The calls are grouped by activity, and each type is added before its
 * methods are.
 */
#include "world/WorldTypes.h"

#include "world/ActivateObject.h"
#include "world/AtivadorCarona.h"
#include "world/AtivarComBotaoTrigger.h"
#include "world/AtivarDesativarComBotao.h"
#include "world/CaronaCaronaDesUI.h"
#include "world/CaronaUI.h"
#include "world/Combustivel/AtivarBotaoAbastecer.h"
#include "world/Combustivel/MotoGaso.h"
#include "world/DeliveryController.h"
#include "world/DeliveryDistance.h"
#include "world/DeliverySystem.h"
#include "world/GarupaFollower.h"
#include "world/Minimap.h"
#include "world/MinimapNew.h"
#include "world/MotoSeguir.h"
#include "world/PiscaAlertaSetasSystem.h"
#include "world/Policias/SirenController.h"
#include "world/Policias/SirenSystem.h"
#include "world/Policias/SireneProximidade.h"
#include "world/SetasConfig.h"
#include "world/SistemaHora/Climate.h"
#include "world/SistemaHora/Clock.h"
#include "world/TrafficReference.h"
#include "world/TrafficToggleButton.h"
#include "world/VehicleTricks.h"

namespace motorua {

void registerWorldTypes(TypeRegistry& types) {
  types.add<DeliveryController>("DeliveryController");
  types.add<DeliveryDistance>("DeliveryDistance");
  types.add<DeliverySystem>("DeliverySystem");
  // The compiler checks the member pointer but not the text beside it, so a slip in either string
  // would only show when content looks the name up.
  types.method("DeliverySystem", "RandomizeDeliverPackagePoint",
               &DeliverySystem::RandomizeDeliverPackagePoint);
  types.method("DeliverySystem", "RandomizeGetPackagePoint",
               &DeliverySystem::RandomizeGetPackagePoint);
  types.method("DeliverySystem", "AddMoney", &DeliverySystem::AddMoney);

  types.add<MotoGaso>("MotoGaso");
  types.method("MotoGaso", "AdicionarCombustivel", &MotoGaso::AdicionarCombustivel);
  types.method("MotoGaso", "ReabastecerTanque", &MotoGaso::ReabastecerTanque);
  types.method("MotoGaso", "LigarMotor", &MotoGaso::LigarMotor);
  types.method("MotoGaso", "DesligarMotor", &MotoGaso::DesligarMotor);
  types.add<AtivarBotaoAbastecer>("AtivarBotaoAbastecer");

  types.add<PiscaAlertaSetasSystem>("PiscaAlertaSetasSystem");
  types.method("PiscaAlertaSetasSystem", "ActivateSetaEsquerda",
               &PiscaAlertaSetasSystem::ActivateSetaEsquerda);
  types.method("PiscaAlertaSetasSystem", "ActivateSetaDireita",
               &PiscaAlertaSetasSystem::ActivateSetaDireita);
  types.method("PiscaAlertaSetasSystem", "ActivatePiscaAlerta",
               &PiscaAlertaSetasSystem::ActivatePiscaAlerta);
  types.add<SetasConfig>("SetasConfig");

  types.add<SirenSystem>("SirenSystem");
  types.method("SirenSystem", "StartStopSiren", &SirenSystem::StartStopSiren);
  types.add<SireneProximidade>("SireneProximidade");
  types.add<SirenController>("SirenController");
  types.method("SirenController", "ToggleSiren", &SirenController::ToggleSiren);

  types.add<CaronaUI>("CaronaUI");
  types.add<CaronaCaronaDesUI>("CaronaCaronaDesUI");
  types.add<AtivadorCarona>("AtivadorCarona");
  types.method("AtivadorCarona", "AtivarCarona", &AtivadorCarona::AtivarCarona);
  types.method("AtivadorCarona", "DesativarBool", &AtivadorCarona::DesativarBool);
  // The accented letter is part of the name that content has to match, so saving this file in
  // another encoding would change the string.
  types.method("AtivadorCarona", "AtivarCaronaPósQueda", &AtivadorCarona::AtivarCaronaPósQueda);
  // No include above bears this type's name; its declaration comes in through one of the other
  // headers.
  types.add<DesativadorCarona>("DesativadorCarona");
  types.method("DesativadorCarona", "DesativarCarona", &DesativadorCarona::DesativarCarona);
  types.add<GarupaFollower>("GarupaFollower");

  types.add<Clock>("Clock");
  // Climate's GoNight and GoDay are public, yet get no entry here, so this table gives scenes no
  // name to bind them by.
  types.add<Climate>("Climate");

  types.add<TrafficToggleButton>("TrafficToggleButton");
  // The handler's name is registered apart from the button's fields, which the component describes
  // itself in reflect().
  types.method("TrafficToggleButton", "OnClickToggle", &TrafficToggleButton::OnClickToggle);
  types.add<TrafficReference>("TrafficReference");
  types.add<VehicleTricks>("VehicleTricks");

  types.add<Minimap>("Minimap");
  types.add<MinimapNew>("MinimapNew");
  types.add<MotoSeguir>("MotoSeguir");

  types.add<ActivateObject>("ActivateObject");
  types.add<AtivarDesativarComBotao>("AtivarDesativarComBotao");
  types.method("AtivarDesativarComBotao", "AtivarObjeto", &AtivarDesativarComBotao::AtivarObjeto);
  types.method("AtivarDesativarComBotao", "DesativarObjeto",
               &AtivarDesativarComBotao::DesativarObjeto);
  types.add<AtivarComBotaoTrigger>("AtivarComBotaoTrigger");
}

}  // namespace motorua
