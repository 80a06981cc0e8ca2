#include "session/SessionTypes.h"

#include "session/PlayerSpawner.h"
#include "session/RoomConnection.h"

namespace motorua {

void registerSessionTypes(TypeRegistry& types) {
  types.add<PlayerSpawner>("PlayerSpawner");
  types.add<RoomConnection>("RoomConnection");
  types.method("RoomConnection", "DestroyThis", &RoomConnection::DestroyThis);
}

}  // namespace motorua
