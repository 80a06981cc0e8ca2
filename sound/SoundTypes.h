#pragma once
// The sound's component types under their content names, with the methods scenes bind.

#include "platform/core/TypeRegistry.h"

namespace motorua {

void registerSoundTypes(TypeRegistry& types);

}  // namespace motorua
