#pragma once
// The siren sounds: seamless loops of a tone swept between two pitches, from sirens.json
// (README.md). The same parameters always give the same bytes.

#include <map>
#include <string>

#include "platform/core/Result.h"

namespace motorua::sirengen {

/// The generated WAV files by path below the content root ("world/siren1.wav", ...).
using Files = std::map<std::string, std::string>;

Result<Files> generate(const std::string& paramsJson);

}  // namespace motorua::sirengen
