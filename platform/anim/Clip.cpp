/*
 * Samples keyed clips and builds clips and controllers from JSON text. A parse goes through a
 * Reader, which keeps the first error together with the path to its field, and nothing is returned
 * from a parse that failed. A controller is read in the order parameters, clips, states,
 * transitions, because each part refers to earlier ones by name and stores them as indexes. The
 * bone tables are derived last, from the finished clip list, and evaluation relies on these
 * indexes being valid without checking them again.
 */
#include "platform/anim/Clip.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/math/Scalar.h"

namespace motorua {

using json = nlohmann::json;

// For a clip of 2 s, t = 5 gives 1 when it loops and 2 when it does not. A clip with no length is
// read at time 0, which also keeps a zero length away from `repeat`.
float AnimationClip::localTime(float t) const {
  if (!(length > 0)) return 0;
  if (loop) return repeat(t, length);
  return clamp(t, 0.0f, length);
}

namespace {

// Index of the first key later than t; keys are sorted and few, a binary search is plenty.
template <class K>
size_t upperKey(const std::vector<K>& keys, float t) {
  // A key exactly at t counts as reached: with keys at 0, 1 and 2, t = 1 gives 2, so sampling
  // starts from the key at 1.
  return size_t(std::upper_bound(keys.begin(), keys.end(), t,
                                 [](float v, const K& k) { return v < k.time; }) -
                keys.begin());
}

}  // namespace

// `keys` must not be empty. Before the first key and after the last the end value is held, without
// running on past it. Where two keys share a time, the later one in the list applies from that
// time on, which makes a sudden step.
Quat sampleRotation(const std::vector<RotationKey>& keys, float t) {
  size_t i = upperKey(keys, t);
  if (i == 0) return keys.front().value;
  if (i == keys.size()) return keys.back().value;
  const RotationKey& a = keys[i - 1];
  const RotationKey& b = keys[i];
  float span = b.time - a.time;
  return slerp(a.value, b.value, span > 0 ? (t - a.time) / span : 1.0f);
}

Vec3 samplePosition(const std::vector<PositionKey>& keys, float t) {
  size_t i = upperKey(keys, t);
  if (i == 0) return keys.front().value;
  if (i == keys.size()) return keys.back().value;
  const PositionKey& a = keys[i - 1];
  const PositionKey& b = keys[i];
  float span = b.time - a.time;
  // With keys at 1 and 3, t = 1.5 gives a fraction of 0.25.
  return lerp(a.value, b.value, span > 0 ? (t - a.time) / span : 1.0f);
}

// Returns -1 for an unknown name. The parser also uses it on the half-built list to find
// duplicates.
int AnimatorController::parameterIndex(std::string_view name) const {
  for (size_t i = 0; i < parameters.size(); ++i)
    if (parameters[i].name == name) return int(i);
  return -1;
}

int AnimatorController::stateIndex(std::string_view name) const {
  for (size_t i = 0; i < states.size(); ++i)
    if (states[i].name == name) return int(i);
  return -1;
}

namespace {

// Collects the first error with the file and the path to the offending field.
struct Reader {
  std::string file;
  std::string error;

  // Later errors do not replace the first. It always returns false, so a check can report and
  // leave in one statement.
  bool fail(const std::string& where, const std::string& why) {
    if (error.empty()) error = file + ": " + where + ": " + why;
    return false;
  }
  bool number(const json& j, const std::string& where, float& out) {
    if (!j.is_number()) return fail(where, "expected a number");
    out = j.get<float>();
    // Also catches a number that is valid JSON but too large for a float, such as 1e39.
    if (!std::isfinite(out)) return fail(where, "not a finite number");
    return true;
  }
  // A key [time, v0, v1 ...] with exactly n values after the time.
  bool key(const json& j, const std::string& where, size_t n, float* out) {
    // The size is checked before the loop, so the elements read below exist and `out` gets exactly
    // n + 1 floats.
    if (!j.is_array() || j.size() != n + 1)
      return fail(where, "expected [time, " + std::to_string(n) + " values]");
    for (size_t i = 0; i <= n; ++i)
      if (!number(j[i], where + "[" + std::to_string(i) + "]", out[i])) return false;
    return true;
  }
  // Reads one list of keys into `out`, with `make` turning the raw floats into a key. A missing
  // field is not an error and leaves `out` as it was; a field that is present but empty is one.
  template <class K, class Make>
  bool keys(const json& track, const char* field, const std::string& where, size_t n,
            std::vector<K>& out, Make make) {
    if (!track.contains(field)) return true;
    const json& arr = track[field];
    std::string at = where + "." + field;
    if (!arr.is_array() || arr.empty()) return fail(at, "expected a non-empty list of keys");
    for (size_t i = 0; i < arr.size(); ++i) {
      // Room for the time and four values, so `n` must not be more than 4.
      float v[5];
      if (!key(arr[i], at + "[" + std::to_string(i) + "]", n, v)) return false;
      out.push_back(make(v));
    }
    // Sampling searches by time and needs sorted keys, while the content may list them in any
    // order. The stable sort keeps keys of equal time in file order, which decides the one that
    // wins.
    std::stable_sort(out.begin(), out.end(),
                     [](const K& a, const K& b) { return a.time < b.time; });
    return true;
  }

  bool clip(const json& j, const std::string& where, AnimationClip& c) {
    if (!j.is_object()) return fail(where, "expected a clip object");
    if (j.contains("loop")) {
      if (!j["loop"].is_boolean()) return fail(where + ".loop", "expected true or false");
      c.loop = j["loop"].get<bool>();
    }
    // An empty object of bones passes: such a clip has no tracks and, unless a length is given,
    // length 0.
    if (!j.contains("bones") || !j["bones"].is_object())
      return fail(where + ".bones", "expected an object of bone tracks");
    float last = 0;
    for (auto& [bone, track] : j["bones"].items()) {
      std::string at = where + ".bones." + bone;
      if (!track.is_object()) return fail(at, "expected a track object");
      // Both forms fill the same rotation list, so allowing both would mix two sets of keys in one
      // track.
      if (track.contains("rotation") && track.contains("quaternion"))
        return fail(at, "give either rotation or quaternion keys, not both");
      BoneTrack t;
      t.bone = bone;
      // The && chain stops at the first list that fails, and the rotation call adds nothing when
      // its field is absent, so the quaternion call can use the same list.
      bool ok = keys(track, "rotation", at, 3, t.rotation,
                     [](const float* v) {
                       return RotationKey{v[0], Quat::euler(v[1], v[2], v[3])};
                     }) &&
                keys(track, "quaternion", at, 4, t.rotation,
                     [](const float* v) {
                       // Typed or rounded components seldom have length exactly 1, and the
                       // interpolation between keys expects unit quaternions.
                       return RotationKey{v[0], Quat{v[1], v[2], v[3], v[4]}.normalized()};
                     }) &&
                keys(track, "position", at, 3, t.position, [](const float* v) {
                  return PositionKey{v[0], Vec3{v[1], v[2], v[3]}};
                });
      if (!ok) return false;
      // Every stored track therefore has at least one list with keys, and the list that may be
      // empty is tested before it is sampled.
      if (t.rotation.empty() && t.position.empty()) return fail(at, "the track keys nothing");
      // The keys are sorted by now, so the last one of each list has its latest time.
      if (!t.rotation.empty()) last = std::max(last, t.rotation.back().time);
      if (!t.position.empty()) last = std::max(last, t.position.back().time);
      c.tracks.push_back(std::move(t));
    }
    // Without a given length the clip ends at its latest key over all tracks. A given one replaces
    // it: keys up to 1 s with length 1.5 hold the last pose for half a second, and with length 0.8
    // the clip ends before that last key.
    c.length = last;
    if (j.contains("length")) {
      if (!number(j["length"], where + ".length", c.length)) return false;
      if (c.length < 0) return fail(where + ".length", "must not be negative");
    }
    return true;
  }

  // Turns a parameter name into its index, so the controller's parameters must all be read before
  // this is called.
  bool condition(const json& j, const std::string& where, const AnimatorController& ctl,
                 Condition& c) {
    if (!j.is_object() || !j.contains("parameter") || !j["parameter"].is_string())
      return fail(where, "expected {\"parameter\": name, ...}");
    std::string name = j["parameter"].get<std::string>();
    c.parameter = ctl.parameterIndex(name);
    if (c.parameter < 0) return fail(where + ".parameter", "unknown parameter \"" + name + "\"");
    // An op that is missing or not a string means "true", so a condition may name just a bool or
    // trigger.
    std::string op = j.contains("op") && j["op"].is_string() ? j["op"].get<std::string>() : "true";
    static const std::pair<const char*, ConditionOp> kOps[] = {
        {"true", ConditionOp::True},       {"false", ConditionOp::False},
        {"greater", ConditionOp::Greater}, {"less", ConditionOp::Less},
        {"equals", ConditionOp::Equals},   {"notEquals", ConditionOp::NotEquals}};
    auto it = std::find_if(std::begin(kOps), std::end(kOps),
                           [&](const auto& p) { return op == p.first; });
    if (it == std::end(kOps)) return fail(where + ".op", "unknown op \"" + op + "\"");
    c.op = it->second;
    ParameterType type = ctl.parameters[size_t(c.parameter)].type;
    bool numeric = c.op == ConditionOp::Greater || c.op == ConditionOp::Less;
    bool equality = c.op == ConditionOp::Equals || c.op == ConditionOp::NotEquals;
    // Keeps each op to the types it has a meaning for. Floats have no equality, which rounding
    // would make unreliable, and "false" is refused for triggers, as a trigger is only tested for
    // being set.
    if ((numeric && type != ParameterType::Float && type != ParameterType::Int) ||
        (equality && type != ParameterType::Int) ||
        (c.op == ConditionOp::True && type != ParameterType::Bool &&
         type != ParameterType::Trigger) ||
        (c.op == ConditionOp::False && type != ParameterType::Bool))
      return fail(where + ".op", "\"" + op + "\" does not apply to parameter \"" + name + "\"");
    // The value is required only where it is compared; for "true" and "false" it is ignored, even
    // if present.
    if (numeric || equality) {
      if (!j.contains("value")) return fail(where + ".value", "missing");
      if (!number(j["value"], where + ".value", c.value)) return false;
    }
    return true;
  }
};

// Builds the list of all bones the clips key, in order of first appearance, with one track table
// per clip. If clip 0 keys hip and knee and clip 1 keys knee and foot, the bones are hip, knee,
// foot and the tables are {0, 1, -1} and {-1, 0, 1}.
void deriveBones(AnimatorController& ctl) {
  for (auto& clip : ctl.clips)
    for (auto& t : clip->tracks) {
      auto it = std::find(ctl.bones.begin(), ctl.bones.end(), t.bone);
      // Taken before the push below, which may make `it` invalid. For a new bone it equals the old
      // size, which is just the index the bone gets.
      size_t b = size_t(it - ctl.bones.begin());
      if (it == ctl.bones.end()) {
        ctl.bones.push_back(t.bone);
        ctl.boneHasRotation.push_back(false);
        ctl.boneHasPosition.push_back(false);
      }
      // One clip keying the channel is enough. The flags cover the whole controller, so a bone is
      // also written in states whose clips do not key it.
      if (!t.rotation.empty()) ctl.boneHasRotation[b] = true;
      if (!t.position.empty()) ctl.boneHasPosition[b] = true;
    }
  // A second pass, because each table needs an entry for every bone and the list is complete only
  // once all clips have been seen.
  for (auto& clip : ctl.clips) {
    std::vector<int> map(ctl.bones.size(), -1);
    for (size_t i = 0; i < clip->tracks.size(); ++i) {
      auto it = std::find(ctl.bones.begin(), ctl.bones.end(), clip->tracks[i].bone);
      map[size_t(it - ctl.bones.begin())] = int(i);
    }
    ctl.trackOfBone.push_back(std::move(map));
  }
}

}  // namespace

Result<std::shared_ptr<const AnimationClip>> parseClip(std::string_view text,
                                                       std::string_view file) {
  // With these arguments the parser throws nothing on bad text and returns a discarded value, so
  // the error can go back as a Result.
  json j = json::parse(text, nullptr, false);
  if (j.is_discarded()) return Error{std::string(file) + ": not valid JSON"};
  Reader r{std::string(file), {}};
  auto clip = std::make_shared<AnimationClip>();
  if (!r.clip(j, "clip", *clip)) return Error{r.error};
  return std::shared_ptr<const AnimationClip>(std::move(clip));
}

// `resolve` loads clips that are given by id and is only needed if the text has such clips. An
// error found in one is passed on with the place in this controller that named it.
Result<std::shared_ptr<const AnimatorController>> parseController(std::string_view text,
                                                                  std::string_view file,
                                                                  const ClipResolver& resolve) {
  json j = json::parse(text, nullptr, false);
  if (j.is_discarded()) return Error{std::string(file) + ": not valid JSON"};
  Reader r{std::string(file), {}};
  if (!j.is_object()) return Error{r.file + ": expected a controller object"};
  auto ctl = std::make_shared<AnimatorController>();

  if (j.contains("parameters")) {
    const json& ps = j["parameters"];
    if (!ps.is_array()) return Error{r.file + ": parameters: expected a list"};
    for (size_t i = 0; i < ps.size(); ++i) {
      std::string at = "parameters[" + std::to_string(i) + "]";
      const json& p = ps[i];
      if (!p.is_object() || !p.contains("name") || !p["name"].is_string())
        return Error{r.file + ": " + at + ": expected {\"name\": ..., \"type\": ...}"};
      ParameterDef def;
      def.name = p["name"].get<std::string>();
      // Names must be unique because the lookup returns the first match; a second parameter of the
      // same name could never be reached.
      if (ctl->parameterIndex(def.name) >= 0)
        return Error{r.file + ": " + at + ".name: duplicate \"" + def.name + "\""};
      std::string type =
          p.contains("type") && p["type"].is_string() ? p["type"].get<std::string>() : "";
      if (type == "float")
        def.type = ParameterType::Float;
      else if (type == "int")
        def.type = ParameterType::Int;
      else if (type == "bool")
        def.type = ParameterType::Bool;
      else if (type == "trigger")
        def.type = ParameterType::Trigger;
      else
        return Error{r.file + ": " + at + ".type: expected float, int, bool or trigger"};
      // A default on a trigger is ignored without an error, so triggers start from the default
      // value of ParameterDef.
      if (p.contains("default") && def.type != ParameterType::Trigger) {
        const json& d = p["default"];
        if (def.type == ParameterType::Bool) {
          if (!d.is_boolean()) return Error{r.file + ": " + at + ".default: expected a bool"};
          def.defaultValue = d.get<bool>() ? 1.0f : 0.0f;
        } else if (!r.number(d, at + ".default", def.defaultValue)) {
          return Error{r.error};
        } else if (def.type == ParameterType::Int) {
          // Rounded here because the animator later cuts the float to an int: 2.6 becomes 3, where
          // cutting alone would give 2.
          def.defaultValue = std::round(def.defaultValue);
        }
      }
      ctl->parameters.push_back(std::move(def));
    }
  }

  // Runs in step with the controller's clips, so a position in one is the index in the other. Both
  // lists must grow together.
  std::vector<std::string> clipNames;
  if (!j.contains("clips") || !j["clips"].is_object() || j["clips"].empty())
    return Error{r.file + ": clips: expected an object of named clips"};
  // The JSON library goes through an object in key order, so clip indexes follow the sorted names
  // and not the order in the file.
  for (auto& [name, c] : j["clips"].items()) {
    std::string at = "clips." + name;
    // A string is the id of a clip kept elsewhere, which can be shared between controllers;
    // anything else is read as a clip written in place.
    if (c.is_string()) {
      if (!resolve) return Error{r.file + ": " + at + ": clip files cannot be loaded here"};
      auto loaded = resolve(c.get<std::string>());
      if (!loaded) return Error{r.file + ": " + at + ": " + loaded.error()};
      ctl->clips.push_back(loaded.value());
    } else {
      auto clip = std::make_shared<AnimationClip>();
      if (!r.clip(c, at, *clip)) return Error{r.error};
      // Only a clip written in place takes its name from the key. A resolved one is shared and
      // const, so it keeps the name it came with.
      clip->name = name;
      ctl->clips.push_back(std::move(clip));
    }
    clipNames.push_back(name);
  }
  // Returns false with the error already stored in the Reader, so callers only pass `r.error` on.
  auto clipIndex = [&](const json& v, const std::string& at, int& out) {
    if (!v.is_string()) return r.fail(at, "expected a clip name");
    auto it = std::find(clipNames.begin(), clipNames.end(), v.get<std::string>());
    if (it == clipNames.end()) return r.fail(at, "unknown clip \"" + v.get<std::string>() + "\"");
    out = int(it - clipNames.begin());
    return true;
  };

  if (!j.contains("states") || !j["states"].is_array() || j["states"].empty())
    return Error{r.file + ": states: expected a non-empty list"};
  const json& ss = j["states"];
  for (size_t i = 0; i < ss.size(); ++i) {
    std::string at = "states[" + std::to_string(i) + "]";
    const json& s = ss[i];
    if (!s.is_object() || !s.contains("name") || !s["name"].is_string())
      return Error{r.file + ": " + at + ": expected {\"name\": ..., \"clip\" or \"blend\": ...}"};
    AnimatorState st;
    st.name = s["name"].get<std::string>();
    // Checked before the state is added, so a state is never compared with itself.
    if (ctl->stateIndex(st.name) >= 0)
      return Error{r.file + ": " + at + ".name: duplicate \"" + st.name + "\""};
    // When a state has both "clip" and "blend", the clip is used and the blend is not read.
    if (s.contains("clip")) {
      if (!clipIndex(s["clip"], at + ".clip", st.clip)) return Error{r.error};
    } else if (s.contains("blend") && s["blend"].is_object()) {
      const json& b = s["blend"];
      std::string pname = b.contains("parameter") && b["parameter"].is_string()
                              ? b["parameter"].get<std::string>()
                              : "";
      st.blendParameter = ctl->parameterIndex(pname);
      if (st.blendParameter < 0 ||
          ctl->parameters[size_t(st.blendParameter)].type != ParameterType::Float)
        return Error{r.file + ": " + at + ".blend.parameter: expected a float parameter"};
      // The blend code takes the first and last entry without a check, so an empty list has to be
      // refused here.
      if (!b.contains("clips") || !b["clips"].is_array() || b["clips"].empty())
        return Error{r.file + ": " + at + ".blend.clips: expected a non-empty list"};
      for (size_t k = 0; k < b["clips"].size(); ++k) {
        std::string ek = at + ".blend.clips[" + std::to_string(k) + "]";
        const json& e = b["clips"][k];
        BlendEntry entry;
        if (!e.is_object() || !e.contains("clip") || !e.contains("threshold"))
          return Error{r.file + ": " + ek + ": expected {\"clip\": ..., \"threshold\": ...}"};
        if (!clipIndex(e["clip"], ek + ".clip", entry.clip) ||
            !r.number(e["threshold"], ek + ".threshold", entry.threshold))
          return Error{r.error};
        st.blend.push_back(entry);
      }
      // Choosing the two neighbouring clips walks the thresholds upwards, so they must be sorted.
      // Equal thresholds stay in file order.
      std::stable_sort(
          st.blend.begin(), st.blend.end(),
          [](const BlendEntry& a, const BlendEntry& b) { return a.threshold < b.threshold; });
    } else {
      return Error{r.file + ": " + at + ": needs a \"clip\" or a \"blend\""};
    }
    ctl->states.push_back(std::move(st));
  }
  // The states have to be complete before this lookup. Without the field, the default of
  // AnimatorController stays.
  if (j.contains("default")) {
    ctl->defaultState =
        j["default"].is_string() ? ctl->stateIndex(j["default"].get<std::string>()) : -1;
    if (ctl->defaultState < 0) return Error{r.file + ": default: unknown state"};
  }

  if (j.contains("transitions")) {
    const json& ts = j["transitions"];
    if (!ts.is_array()) return Error{r.file + ": transitions: expected a list"};
    for (size_t i = 0; i < ts.size(); ++i) {
      std::string at = "transitions[" + std::to_string(i) + "]";
      const json& t = ts[i];
      if (!t.is_object() || !t.contains("from") || !t["from"].is_string() || !t.contains("to") ||
          !t["to"].is_string())
        return Error{r.file + ": " + at + ": expected {\"from\": state, \"to\": state, ...}"};
      Transition tr;
      std::string from = t["from"].get<std::string>();
      // "*" is stored as -1, the same number a failed lookup gives, so the check below must leave
      // it out to tell a wildcard from an unknown name.
      tr.from = from == "*" ? -1 : ctl->stateIndex(from);
      if (from != "*" && tr.from < 0)
        return Error{r.file + ": " + at + ".from: unknown state \"" + from + "\""};
      tr.to = ctl->stateIndex(t["to"].get<std::string>());
      if (tr.to < 0)
        return Error{r.file + ": " + at + ".to: unknown state \"" + t["to"].get<std::string>() +
                     "\""};
      if (t.contains("duration")) {
        if (!r.number(t["duration"], at + ".duration", tr.duration)) return Error{r.error};
        // Zero is allowed and means a cut without blending.
        if (tr.duration < 0) return Error{r.file + ": " + at + ".duration: must not be negative"};
      }
      // Without conditions nothing holds the transition back, so it is taken at the first
      // evaluation that reaches it from its state.
      if (t.contains("conditions")) {
        const json& cs = t["conditions"];
        if (!cs.is_array()) return Error{r.file + ": " + at + ".conditions: expected a list"};
        for (size_t k = 0; k < cs.size(); ++k) {
          Condition c;
          if (!r.condition(cs[k], at + ".conditions[" + std::to_string(k) + "]", *ctl, c))
            return Error{r.error};
          tr.conditions.push_back(c);
        }
      }
      // File order is kept, and with it the priority among transitions that could be taken in the
      // same frame.
      ctl->transitions.push_back(std::move(tr));
    }
  }
  // Needs every clip in place, since the tables are indexed by clip and bone. After this the
  // controller is handed out as const, so animators can share it.
  deriveBones(*ctl);
  return std::shared_ptr<const AnimatorController>(std::move(ctl));
}

}  // namespace motorua
