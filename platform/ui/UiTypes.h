#pragma once
// Content names of the UI components.

#include "platform/core/TypeRegistry.h"

namespace motorua {

void registerUiTypes(TypeRegistry& types);

}  // namespace motorua
