#pragma once
// Content names of the shell's components (start-up, menus, options, panels) and the methods
// scenes bind to their controls.

#include "platform/core/TypeRegistry.h"

namespace motorua {

void registerShellTypes(TypeRegistry& types);

}  // namespace motorua
