#pragma once
// Reads a component's reflected fields from its JSON node. Internal to platform/core.

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "platform/core/Content.h"
#include "platform/core/JsonValues.h"
#include "platform/core/Reflect.h"

namespace motorua::detail {

class JsonReader : public Reflector {
 public:
  /// Finds the object a reference names, or nullptr.
  using Resolve = std::function<GameObject*(std::string_view)>;
  /// Errors name `file`, `objectPath` and the field under `prefix` ("Type.").
  JsonReader(const json& root, std::string file, std::string objectPath, std::string prefix,
             Resolve resolve);

  /// Reports keys of the top record that no field claimed, then hands over every error found.
  ContentErrors finish(const std::unordered_set<std::string>& reserved);

  void value(std::string_view n, bool& v) override;
  void value(std::string_view n, int& v) override;
  void value(std::string_view n, float& v) override;
  void value(std::string_view n, double& v) override;
  void value(std::string_view n, std::string& v) override;
  void value(std::string_view n, Vec2& v) override;
  void value(std::string_view n, Vec3& v) override;
  void value(std::string_view n, Quat& v) override;
  void value(std::string_view n, Color& v) override;
  void value(std::string_view n, AnimationCurve& v) override;
  void value(std::string_view n, TemplateRef& v) override;
  void ref(std::string_view n, RefSlot& slot) override;
  bool beginRecord(std::string_view n) override;
  void endRecord() override;
  size_t beginArray(std::string_view n, size_t size) override;
  void endArray() override;

 private:
  struct Frame {
    const json* node;
    std::string prefix;
    std::unordered_set<std::string> seen;
    bool array;
    size_t index;
  };

  std::optional<double> number(std::string_view n);
  std::string name(std::string_view n);
  const json* take(std::string_view n);
  void fail(std::string_view n, const std::string& why);

  std::string file_, objectPath_;
  Resolve resolve_;
  ContentErrors errors_;
  std::vector<Frame> stack_;
};

}  // namespace motorua::detail
