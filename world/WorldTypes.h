#pragma once
// Content names of the city's activity components and the methods scenes bind to buttons.

#include "platform/core/TypeRegistry.h"

namespace motorua {

void registerWorldTypes(TypeRegistry& types);

}  // namespace motorua
