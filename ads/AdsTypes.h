#pragma once
// The advertising's component types under their content names, with the methods scenes bind.

#include "platform/core/TypeRegistry.h"

namespace motorua {

void registerAdsTypes(TypeRegistry& types);

}  // namespace motorua
