#pragma once
// The city generator: a street grid with two-lane roads and kerbs, blocks of low-poly
// buildings, open squares with ramps, a sunken square, gas stations, street lamps and the
// scene's activity points, made from a seed and the parameters in city.json (README.md).
// The same parameters always give the same files, byte for byte.

#include <map>
#include <string>

#include "platform/core/Result.h"

namespace motorua::citygen {

/// The generated files by path below the content root ("scenes/Game.json", ...).
using Files = std::map<std::string, std::string>;

/// Generates the city from the text of a parameter file; errors name the parameter.
Result<Files> generate(const std::string& paramsJson);

}  // namespace motorua::citygen
