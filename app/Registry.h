#pragma once
// Every platform component type the executable knows, registered in one place so that each
// subsystem joins with one line.

#include "platform/core/TypeRegistry.h"

namespace motorua::app {

void registerPlatformTypes(TypeRegistry& types);

}  // namespace motorua::app
