#include "app/Registry.h"

namespace motorua::app {

// Libraries still being written are linked and registered once their CMake target exists
// (see app/CMakeLists.txt).
void registerPlatformTypes(TypeRegistry& types) {
  (void)types;
}

}  // namespace motorua::app
