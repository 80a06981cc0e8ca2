// Writing fields as JSON, in the forms content is written in, so a value read from a live object
// can be pasted into content: rotations as Euler degrees, unlimited numbers as "Infinity" (JSON
// has no infinity), references as object paths (relative ones for objects inside the one read).

#include "platform/core/JsonWriter.h"

#include <cmath>

namespace motorua::detail {

JsonWriter::JsonWriter(GameObject* relativeTo) : relativeTo_(relativeTo) {
  stack_.push_back(json::object());
}

void JsonWriter::value(std::string_view n, Quat& v) {
  Vec3 e = v.eulerAngles();
  put(n, json{e.x, e.y, e.z});
}

void JsonWriter::value(std::string_view n, TemplateRef& v) {
  put(n, v.id.empty() ? json(nullptr) : json(v.id));
}

void JsonWriter::ref(std::string_view n, RefSlot& slot) {
  Object* t = slot.target();
  put(n, t ? json(refPath(t, relativeTo_)) : json(nullptr));
}

bool JsonWriter::beginRecord(std::string_view n) {
  names_.emplace_back(n);
  stack_.push_back(json::object());
  return true;
}

size_t JsonWriter::beginArray(std::string_view n, size_t size) {
  names_.emplace_back(n);
  stack_.push_back(json::array());
  return size;
}

json JsonWriter::number(double v) {
  if (std::isinf(v)) return v > 0 ? "Infinity" : "-Infinity";
  return v;
}

void JsonWriter::put(std::string_view n, json v) {
  json& top = stack_.back();
  if (top.is_array())
    top.push_back(std::move(v));
  else
    top[std::string(n)] = std::move(v);
}

void JsonWriter::pop() {
  json v = std::move(stack_.back());
  stack_.pop_back();
  std::string n = std::move(names_.back());
  names_.pop_back();
  put(n, std::move(v));
}

}  // namespace motorua::detail
