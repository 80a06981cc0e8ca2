// Reading JSON into fields. Content names fields exactly as the code does, and a field that is
// absent keeps the value the component was made with, so a template states only what differs.
// Every field that does not fit, and every key that no field claims, is an error with its full
// path ("Type.record.field", "Type.list[2]"): content is refused whole rather than half-read.

#include "platform/core/JsonReader.h"

#include <cstdint>
#include <limits>

#include "platform/core/GameObject.h"

namespace motorua::detail {

JsonReader::JsonReader(const json& root, std::string file, std::string objectPath,
                       std::string prefix, Resolve resolve)
    : file_(std::move(file)), objectPath_(std::move(objectPath)), resolve_(std::move(resolve)) {
  // Frames point into the JSON tree without owning it, so root must outlive the reader. This
  // bottom frame stays until finish reads it.
  stack_.push_back({&root, prefix, {}, false, 0});
}

ContentErrors JsonReader::finish(const std::unordered_set<std::string>& reserved) {
  Frame& f = stack_.back();
  // Covers the top record only, as endRecord checks the nested ones. Reserved keys are accepted
  // although no field took them.
  if (f.node->is_object())
    for (auto& [k, _] : f.node->items())
      if (!f.seen.count(k) && !reserved.count(k)) fail(f.prefix + k, "unknown field");
  // Moves the list out, so this is meant to be called once, after all fields were visited.
  return std::move(errors_);
}

void JsonReader::value(std::string_view n, bool& v) {
  if (auto* j = take(n))
    j->is_boolean() ? void(v = j->get<bool>()) : fail(n, "expected true or false");
}

void JsonReader::value(std::string_view n, int& v) {
  if (auto* j = take(n)) {
    // A number written as 1.0 is refused too, because the library keeps it as floating point.
    if (!j->is_number_integer()) return fail(n, "expected an integer");
    auto x = j->get<long long>();
    if (x < INT32_MIN || x > INT32_MAX) return fail(n, "integer out of range");
    v = int(x);
  }
}

void JsonReader::value(std::string_view n, float& v) {
  // An empty result means the key is absent or its error is already recorded; either way the field
  // keeps its value.
  if (auto d = number(n)) v = float(*d);
}

void JsonReader::value(std::string_view n, double& v) {
  if (auto d = number(n)) v = *d;
}

void JsonReader::value(std::string_view n, std::string& v) {
  if (auto* j = take(n))
    j->is_string() ? void(v = j->get<std::string>()) : fail(n, "expected a text");
}

void JsonReader::value(std::string_view n, Vec2& v) {
  if (auto* j = take(n)) {
    auto f = readFloats(*j, 2, 2);
    f ? void(v = {f->v[0], f->v[1]}) : fail(n, "expected [x, y]");
  }
}

void JsonReader::value(std::string_view n, Vec3& v) {
  if (auto* j = take(n)) {
    auto f = readFloats(*j, 3, 3);
    f ? void(v = {f->v[0], f->v[1], f->v[2]}) : fail(n, "expected [x, y, z]");
  }
}

void JsonReader::value(std::string_view n, Quat& v) {
  if (auto* j = take(n)) {
    auto f = readFloats(*j, 3, 4);
    if (!f) return fail(n, "expected Euler degrees [x, y, z] or [x, y, z, w]");
    const float* a = f->v;
    // The count decides the meaning: three numbers are Euler degrees, four are a quaternion,
    // scaled to unit length. So [0, 0, 0, 2] becomes [0, 0, 0, 1].
    v = f->n == 3 ? Quat::euler(a[0], a[1], a[2]) : Quat{a[0], a[1], a[2], a[3]}.normalized();
  }
}

void JsonReader::value(std::string_view n, Color& v) {
  if (auto* j = take(n)) {
    // A text that is no hex colour falls through to the reading as numbers, so both forms share
    // one error message.
    if (j->is_string())
      if (auto c = parseHexColor(j->get<std::string>())) return void(v = *c);
    auto f = readFloats(*j, 3, 4);
    if (!f) return fail(n, "expected [r, g, b, a] or \"#RRGGBB\"");
    // Three numbers leave alpha at 1, fully opaque.
    v = {f->v[0], f->v[1], f->v[2], f->n == 4 ? f->v[3] : 1.0f};
  }
}

void JsonReader::value(std::string_view n, AnimationCurve& v) {
  if (auto* j = take(n)) {
    auto c = parseCurve(*j);
    c ? void(v = std::move(c.value())) : fail(n, c.error());
  }
}

void JsonReader::value(std::string_view n, TemplateRef& v) {
  if (auto* j = take(n)) {
    // Null empties the reference, whereas an absent key keeps it.
    if (j->is_null()) return void(v.id.clear());
    j->is_string() ? void(v.id = j->get<std::string>()) : fail(n, "expected a template id");
  }
}

void JsonReader::ref(std::string_view n, RefSlot& slot) {
  if (auto* j = take(n)) {
    if (j->is_null()) return slot.clear();
    if (!j->is_string()) return fail(n, "expected an object path");
    std::string path = j->get<std::string>();
    // Without a resolver every path counts as not found.
    GameObject* go = resolve_ ? resolve_(path) : nullptr;
    if (!go) return fail(n, "no object at \"" + path + "\"");
    // The slot is left as it was when the object lacks the wanted component.
    if (!slot.assignFrom(go)) fail(n, "\"" + path + "\" has no component of the wanted type");
  }
}

// Pushes a frame only when it returns true, so endRecord may be called only then; after false the
// record's fields keep their values.
bool JsonReader::beginRecord(std::string_view n) {
  const json* j = take(n);
  if (!j) return false;
  if (!j->is_object()) return fail(n, "expected an object"), false;
  stack_.push_back({j, name(n) + ".", {}, false, 0});
  return true;
}

void JsonReader::endRecord() {
  // Moved out before the pop, because its node and claimed keys are still needed for the check
  // below.
  Frame f = std::move(stack_.back());
  stack_.pop_back();
  for (auto& [k, _] : f.node->items())
    if (!f.seen.count(k)) fail(f.prefix + k, "unknown field");
}

size_t JsonReader::beginArray(std::string_view n, size_t size) {
  const json* j = take(n);
  // A value of the wrong type is reported once and then handled like an absent one.
  if (j && !j->is_array()) fail(n, "expected an array"), j = nullptr;
  if (!j) {
    // Absent: keep the current elements, visited with nothing to read.
    stack_.push_back({nullptr, name(n), {}, true, 0});
    return size;
  }
  stack_.push_back({j, name(n), {}, true, 0});
  // The JSON length is the answer even when it is 0, so [] asks for an empty list while an absent
  // key keeps the current elements.
  return j->size();
}

void JsonReader::endArray() {
  // beginArray pushes a frame on both of its paths, so there is one to pop even when the key was
  // absent.
  stack_.pop_back();
}

// JSON has no infinity; content writes "Infinity" or "-Infinity" for unlimited values.
std::optional<double> JsonReader::number(std::string_view n) {
  const json* j = take(n);
  if (!j) return std::nullopt;
  if (j->is_number()) return j->get<double>();
  if (j->is_string()) {
    const std::string& s = j->get_ref<const std::string&>();
    if (s == "Infinity") return std::numeric_limits<double>::infinity();
    if (s == "-Infinity") return -std::numeric_limits<double>::infinity();
  }
  fail(n, "expected a number");
  return std::nullopt;
}

std::string JsonReader::name(std::string_view n) {
  Frame& f = stack_.back();
  if (f.array) return f.prefix + "[" + std::to_string(f.index) + "]";
  return f.prefix + std::string(n);
}

// Finds the JSON for the next field and marks it as claimed; null means there is nothing to read.
// In an array the name is ignored and position counts.
const json* JsonReader::take(std::string_view n) {
  Frame& f = stack_.back();
  if (f.array) {
    // Advances even without a node, so each visited element uses exactly one index.
    size_t i = f.index++;
    if (!f.node) return nullptr;
    return i < f.node->size() ? &(*f.node)[i] : nullptr;
  }
  if (!f.node || !f.node->is_object()) return nullptr;
  auto it = f.node->find(std::string(n));
  if (it == f.node->end()) return nullptr;
  // Claimed before its type is checked, so a field of the wrong type is not reported a second time
  // as unknown.
  f.seen.insert(std::string(n));
  return &*it;
}

void JsonReader::fail(std::string_view n, const std::string& why) {
  Frame& f = stack_.back();
  // Relies on take having run first: for the second element it moved the index from 1 to 2, so
  // index - 1 names [1]. Outside arrays, a name containing a dot is taken as a full path, as
  // finish passes it, and gets no prefix.
  std::string field = f.array ? f.prefix + "[" + std::to_string(f.index - 1) + "]"
                              : (n.find('.') != std::string_view::npos ? std::string(n)
                                                                       : f.prefix + std::string(n));
  // Errors are collected and reading goes on, so fields that did fit are already written when
  // finish reports the others.
  errors_.push_back({file_, objectPath_, field, why});
}

}  // namespace motorua::detail
