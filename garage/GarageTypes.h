#pragma once
// Content names of the garage's components.

#include "platform/core/TypeRegistry.h"

namespace motorua {

void registerGarageTypes(TypeRegistry& types);

}  // namespace motorua
