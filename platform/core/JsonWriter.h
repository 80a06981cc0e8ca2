/*
 * Turns a walk over reflected fields into one JSON tree. Plain values and references go into the
 * innermost open container; beginRecord and beginArray open a new one on a stack, and the matching
 * end call folds it into its parent. Every begin needs its end before result() is taken.
 */
#pragma once
// Writes a component's reflected fields as JSON, in the form content reads them back. Internal to
// platform/core.

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/JsonValues.h"
#include "platform/core/Reflect.h"

namespace motorua::detail {

class JsonWriter : public Reflector {
 public:
  /// References inside `relativeTo` are written relative to it.
  explicit JsonWriter(GameObject* relativeTo);
  // Moves the root object out, so the tree can be taken once.
  json result() { return std::move(stack_.front()); }

  void value(std::string_view n, bool& v) override { put(n, v); }
  void value(std::string_view n, int& v) override { put(n, v); }
  void value(std::string_view n, float& v) override { put(n, number(v)); }
  void value(std::string_view n, double& v) override { put(n, number(v)); }
  void value(std::string_view n, std::string& v) override { put(n, v); }
  void value(std::string_view n, Vec2& v) override { put(n, json{v.x, v.y}); }
  void value(std::string_view n, Vec3& v) override { put(n, json{v.x, v.y, v.z}); }
  void value(std::string_view n, Quat& v) override;
  void value(std::string_view n, Color& v) override { put(n, json{v.r, v.g, v.b, v.a}); }
  void value(std::string_view n, AnimationCurve& v) override { put(n, curveToJson(v)); }
  void value(std::string_view n, TemplateRef& v) override;
  void ref(std::string_view n, RefSlot& slot) override;
  bool beginRecord(std::string_view n) override;
  void endRecord() override { pop(); }
  size_t beginArray(std::string_view n, size_t size) override;
  void endArray() override { pop(); }

 private:
  static json number(double v);
  void put(std::string_view n, json v);
  void pop();

  GameObject* relativeTo_;
  // The bottom entry is the root object made by the constructor; paired begin and end calls leave
  // it in place.
  std::vector<json> stack_;
  // Names of the open containers, one fewer than stack_ because the root has none.
  std::vector<std::string> names_;
};

}  // namespace motorua::detail
