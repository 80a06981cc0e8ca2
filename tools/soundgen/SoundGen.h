#pragma once
// The game's sound clips, made from the recipes in sounds.json: engine clips rendered by the
// engine voice itself, noise loops, thuds, blips, a horn and the radio's music loops. The same
// recipes always give the same samples.

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Result.h"

namespace motorua::soundgen {

struct Clip {
  int sampleRate = 24000;
  std::vector<std::int16_t> samples;  // mono
};

/// Every clip of the recipes, by its path under content/ ("sound/acelerando.wav").
Result<std::map<std::string, Clip>> generate(std::string_view recipesJson);

}  // namespace motorua::soundgen
