#pragma once
// JSON forms of the value types that content and field readers use. Internal to platform/core:
// game code never sees a JSON type.

#include <cstddef>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/core/Result.h"
#include "platform/math/Color.h"
#include "platform/math/Curve.h"

namespace motorua {
class GameObject;
class Object;
}  // namespace motorua

namespace motorua::detail {

using nlohmann::json;

/// Up to four numbers read from a JSON array.
struct Floats {
  float v[4] = {0, 0, 0, 0};
  std::size_t n = 0;
};

/// An array of `minN` to `maxN` (at most 4) numbers, or nothing.
std::optional<Floats> readFloats(const json& j, std::size_t minN, std::size_t maxN);
/// "#RRGGBB" or "#RRGGBBAA".
std::optional<Color> parseHexColor(const std::string& s);
/// A curve is [[time, value, inTangent, outTangent], ...] or
/// {"keys": [...], "preWrap": "clamp", "postWrap": "clamp"}.
Result<AnimationCurve> parseCurve(const json& j);
json curveToJson(const AnimationCurve& c);
/// The path content names `target` by: relative to `relativeTo` inside it ("." for itself),
/// else from its root; empty for a target that is neither an object nor a component.
std::string refPath(Object* target, GameObject* relativeTo);

}  // namespace motorua::detail
