#pragma once
// Every component type the game knows, registered in one place so that each library joins with
// one line; the executable, the test kit and the benchmarks all register through it.

#include "platform/core/TypeRegistry.h"

namespace motorua {

void registerGameTypes(TypeRegistry& types);

}  // namespace motorua
