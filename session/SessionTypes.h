#pragma once
// Content names of the online session's components and the methods scenes bind to controls.

#include "platform/core/TypeRegistry.h"

namespace motorua {

void registerSessionTypes(TypeRegistry& types);

}  // namespace motorua
