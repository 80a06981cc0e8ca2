#pragma once
// The texture generator: small patterned pictures (checker, stripes, flames, dots) as PNG files,
// deterministic from a parameter file (textures.json).

#include <map>
#include <string>

#include "platform/core/Result.h"

namespace motorua::texgen {

/// Files to write (path below the content root -> PNG bytes) from the parameter text.
Result<std::map<std::string, std::string>> generate(const std::string& params);

}  // namespace motorua::texgen
