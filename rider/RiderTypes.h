#pragma once
// The rider-state component types under their content names, with the methods scenes bind.

#include "platform/core/TypeRegistry.h"

namespace motorua {

void registerRiderTypes(TypeRegistry& types);

}  // namespace motorua
