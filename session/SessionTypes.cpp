/*
 * Enters the session components into a TypeRegistry under the names content uses, together with
 * the methods that scene controls call by name. Each method is registered after its own class has
 * been added.
 */
#include "session/SessionTypes.h"

#include "session/Console.h"
#include "session/Initialize.h"
#include "session/MultiplayerManager.h"
#include "session/NameSelect.h"
#include "session/NetWorkChecker.h"
#include "session/PlayerSpawner.h"
#include "session/RoomConnection.h"
#include "session/ServerPanelManager.h"
#include "session/ShowNames.h"

namespace motorua {

void registerSessionTypes(TypeRegistry& types) {
  types.add<PlayerSpawner>("PlayerSpawner");
  types.add<RoomConnection>("RoomConnection");
  types.method("RoomConnection", "DestroyThis", &RoomConnection::DestroyThis);
  types.add<Console>("Console");
  types.method("Console", "MessageSend", &Console::MessageSend);
  types.add<ShowNames>("ShowNames");
  types.add<NameSelect>("NameSelect");
  types.add<Initialize>("Initialize");
  types.add<MultiplayerManager>("MultiplayerManager");
  // The content name differs from the C++ name here. Scenes bind to the string, so the function
  // can be renamed freely, but a changed string breaks the scenes that use it.
  types.method("MultiplayerManager", "Refresh", &MultiplayerManager::RefreshList);
  types.method("MultiplayerManager", "Host", &MultiplayerManager::Host);
  types.method("MultiplayerManager", "Continue", &MultiplayerManager::Continue);
  types.add<ServerPanelManager>("ServerPanelManager");
  types.method("ServerPanelManager", "Join", &ServerPanelManager::Join);
  types.add<NetWorkChecker>("NetWorkChecker");
  types.method("NameSelect", "SaveName", &NameSelect::SaveName);
}

}  // namespace motorua
