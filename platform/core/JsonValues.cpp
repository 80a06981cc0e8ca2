// Value types as content writes them. Colours take either numbers or "#RRGGBB[AA]", rotations
// Euler degrees or a quaternion; a curve keeps its wrap modes by name, so content reads like the
// curve it draws. Anything else is refused, never guessed.

#include "platform/core/JsonValues.h"

#include "platform/core/GameObject.h"

namespace motorua::detail {

namespace {

const char* wrapName(CurveWrap w) {
  switch (w) {
    case CurveWrap::Clamp:
      return "clamp";
    case CurveWrap::Loop:
      return "loop";
    case CurveWrap::PingPong:
      return "pingpong";
    case CurveWrap::Linear:
      return "linear";
  }
  return "clamp";
}

std::optional<CurveWrap> parseWrap(const json& j) {
  if (!j.is_string()) return std::nullopt;
  std::string s = j.get<std::string>();
  // Matching goes through wrapName, so reading and writing share one spelling. The match is exact:
  // "Clamp" gives nothing. A new mode has to be added both to the switch and to this list.
  for (CurveWrap c : {CurveWrap::Clamp, CurveWrap::Loop, CurveWrap::PingPong, CurveWrap::Linear})
    if (s == wrapName(c)) return c;
  return std::nullopt;
}

}  // namespace

std::optional<Floats> readFloats(const json& j, std::size_t minN, std::size_t maxN) {
  // The size is checked before anything is copied into the four slots. Slots past n keep their 0:
  // [1, 2] gives n = 2 and v = {1, 2, 0, 0}.
  if (!j.is_array() || j.size() < minN || j.size() > maxN) return std::nullopt;
  Floats f;
  f.n = j.size();
  for (std::size_t i = 0; i < f.n; ++i) {
    if (!j[i].is_number()) return std::nullopt;
    f.v[i] = j[i].get<float>();
  }
  return f;
}

std::optional<Color> parseHexColor(const std::string& s) {
  if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return std::nullopt;
  // Alpha starts at 255, so the seven-character form comes out opaque.
  unsigned v[4] = {0, 0, 0, 255};
  for (std::size_t i = 0; i < (s.size() - 1) / 2; ++i) {
    try {
      std::size_t used = 0;
      v[i] = unsigned(std::stoul(s.substr(1 + 2 * i, 2), &used, 16));
      // stoul stops at the first character that is no hex digit, so "4G" would pass as 4; used is
      // 1 there and the pair is refused. "GG" makes it throw, which ends the same way.
      if (used != 2) return std::nullopt;
    } catch (...) {
      return std::nullopt;
    }
  }
  return Color{v[0] / 255.0f, v[1] / 255.0f, v[2] / 255.0f, v[3] / 255.0f};
}

Result<AnimationCurve> parseCurve(const json& j) {
  // A bare array is its own key list and keeps both wraps at clamp.
  const json* keys = &j;
  CurveWrap pre = CurveWrap::Clamp, post = CurveWrap::Clamp;
  if (j.is_object()) {
    auto k = j.find("keys");
    if (k == j.end()) return Error{"a curve needs \"keys\""};
    keys = &*k;
    for (auto [name, wrap] : {std::pair{"preWrap", &pre}, std::pair{"postWrap", &post}}) {
      auto p = j.find(name);
      if (p == j.end()) continue;
      auto w = parseWrap(*p);
      if (!w) return Error{std::string(name) + " must be clamp, loop, pingpong or linear"};
      *wrap = *w;
    }
    // Without this check a misspelt "prewrap" would be ignored and the curve would quietly clamp.
    for (auto& [name, _] : j.items())
      if (name != "keys" && name != "preWrap" && name != "postWrap")
        return Error{"unknown curve entry \"" + name + "\""};
  }
  if (!keys->is_array()) return Error{"curve keys must be an array"};
  std::vector<Keyframe> out;
  for (auto& k : *keys) {
    // Tangents may be left out and are then 0: [0.5, 2] becomes the key 0.5, 2, 0, 0.
    auto f = readFloats(k, 2, 4);
    if (!f) return Error{"a key is [time, value, inTangent, outTangent]"};
    out.push_back({f->v[0], f->v[1], f->v[2], f->v[3]});
  }
  return AnimationCurve(std::span<const Keyframe>(out), pre, post);
}

json curveToJson(const AnimationCurve& c) {
  json keys = json::array();
  for (auto& k : c.keys()) keys.push_back({k.time, k.value, k.inTangent, k.outTangent});
  return {{"keys", keys}, {"preWrap", wrapName(c.preWrap())}, {"postWrap", wrapName(c.postWrap())}};
}

std::string refPath(Object* target, GameObject* relativeTo) {
  GameObject* go = dynamic_cast<GameObject*>(target);
  // A component is named by the object it sits on; the path does not say which component was
  // meant.
  if (!go)
    if (auto* c = dynamic_cast<Component*>(target)) go = &c->gameObject();
  if (!go) return {};
  if (relativeTo && go->transform().isChildOf(relativeTo->transform())) {
    std::string p;
    // Builds the path from the target upwards, putting each parent in front, as in "arm/hand". The
    // isChildOf test above is what lets the walk end at relativeTo; for relativeTo itself it takes
    // no step and gives ".".
    for (GameObject* g = go; g != relativeTo; g = g->parent())
      p = p.empty() ? g->name() : g->name() + "/" + p;
    return p.empty() ? "." : p;
  }
  return go->path();
}

}  // namespace motorua::detail
