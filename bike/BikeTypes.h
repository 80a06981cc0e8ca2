#pragma once
// The bike's component types under their content names, with the methods scenes bind.

#include "platform/core/TypeRegistry.h"

namespace motorua {

void registerBikeTypes(TypeRegistry& types);

}  // namespace motorua
