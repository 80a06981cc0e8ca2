/*
 * Enters the rider components in the type registry, each under a string name, and binds some of
 * their methods to names as well.
 */
#include "rider/RiderTypes.h"

#include "rider/ChangeTrick.h"
#include "rider/ColetavelMotoComBotao.h"
#include "rider/DescerMoto.h"
#include "rider/DescerMotoTrigger.h"
#include "rider/FaiscaSystem.h"
#include "rider/MotoRagdollJointConfig.h"
#include "rider/MotoRagdollJointImitation.h"
#include "rider/MotoStatus.h"
#include "rider/MotoTailDamage.h"
#include "rider/Reespawner.h"
#include "rider/RemoveComponents.h"
#include "rider/Respawn.h"
#include "rider/Trick.h"
#include "rider/TricksController.h"

namespace motorua {

// The strings stand apart from the C++ names, so renaming a class leaves them as they are.
// RemoveComponents compares registered names with the type names in its list: after a change here,
// an entry with the old string matches nothing and that component is not destroyed.
void registerRiderTypes(TypeRegistry& types) {
  types.add<MotoStatus>("MotoStatus");
  types.add<Respawn>("Respawn");
  types.method("Respawn", "RespawnPlayer", &Respawn::RespawnPlayer);
  types.add<MotoRagdollJointImitation>("MotoRagdollJointImitation");
  types.method("MotoRagdollJointImitation", "CopyInitialPositions",
               &MotoRagdollJointImitation::CopyInitialPositions);
  types.add<MotoRagdollJointConfig>("MotoRagdollJointConfig");
  types.add<FaiscaSystem>("FaiscaSystem");
  types.add<MotoTailDamage>("MotoTailDamage");
  // A call by name adds a level at once, without waiting for the scraping time.
  types.method("MotoTailDamage", "AplicarDano", &MotoTailDamage::AplicarDano);
  types.add<ColetavelMotoComBotao>("ColetavelMotoComBotao");
  types.method("ColetavelMotoComBotao", "Coletar", &ColetavelMotoComBotao::Coletar);
  types.add<Reespawner>("Reespawner");
  types.method("Reespawner", "ResetPosition", &Reespawner::ResetPosition);
  types.add<RemoveComponents>("RemoveComponents");
  types.add<DescerMoto>("DescerMoto");
  types.method("DescerMoto", "GetOffMotoA", &DescerMoto::GetOffMotoA);
  types.method("DescerMoto", "GetOffMotoB", &DescerMoto::GetOffMotoB);
  types.method("DescerMoto", "GetOnMotto", &DescerMoto::GetOnMotto);
  types.add<DescerMotoTrigger>("DescerMotoTrigger");
  types.add<TricksController>("TricksController");
  types.add<Trick>("Trick");
  // Trick::onFrame calls this pair itself when the blend leaves 0 or returns to it; a call by name
  // does not touch the flag it compares, last.
  types.method("Trick", "StartAnimation", &Trick::StartAnimation);
  types.method("Trick", "StopAnimation", &Trick::StopAnimation);
  types.add<ChangeTrick>("ChangeTrick");
  types.method("ChangeTrick", "SelectTrick", &ChangeTrick::SelectTrick);
}

}  // namespace motorua
