#pragma once
// The controls' and cameras' component types under their content names, with the methods
// scenes bind.

#include "platform/core/TypeRegistry.h"

namespace motorua {

void registerControlsTypes(TypeRegistry& types);

}  // namespace motorua
