#pragma once
// A JSON value for the files the game's tools read and write (the runner's input timeline and
// report), parsed and printed by the platform so that code outside it needs no JSON library.
// Objects keep their keys in the order written; numbers remember whether they were integers.

#include <concepts>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "platform/core/Result.h"

namespace motorua {

class Json {
 public:
  using Array = std::vector<Json>;
  using Object = std::vector<std::pair<std::string, Json>>;
  enum class Type { Null, Bool, Integer, Number, String, Array, Object };

  /// Deeper nesting is refused when parsing: the value's own copies and printing recurse.
  static constexpr int kMaxDepth = 100;

  Json() = default;
  Json(std::nullptr_t) {}
  Json(bool v) : v_(v) {}
  template <std::integral T>
  requires(!std::same_as<T, bool>) Json(T v) : v_(std::int64_t(v)) {}
  Json(double v) : v_(v) {}
  Json(float v) : v_(double(v)) {}
  Json(std::string v) : v_(std::move(v)) {}
  Json(std::string_view v) : v_(std::string(v)) {}
  Json(const char* v) : v_(std::string(v)) {}
  Json(Array v) : v_(std::move(v)) {}
  Json(Object v) : v_(std::move(v)) {}

  /// Parses one JSON document; the error says where the text stops being JSON.
  static Result<Json> parse(std::string_view text);
  /// JSON text, on one line or indented by `indent` spaces. Invalid UTF-8 in strings (log texts,
  /// fields written by code) is replaced, so the text always gets out.
  std::string dump(int indent = -1) const;

  Type type() const { return Type(v_.index()); }
  bool isNull() const { return type() == Type::Null; }
  bool isBool() const { return type() == Type::Bool; }
  bool isInteger() const { return type() == Type::Integer; }
  /// An integer or not.
  bool isNumber() const { return isInteger() || type() == Type::Number; }
  bool isString() const { return type() == Type::String; }
  bool isArray() const { return type() == Type::Array; }
  bool isObject() const { return type() == Type::Object; }

  /// The value of that type; false, 0 or empty for a value of another type.
  bool asBool() const;
  std::int64_t asInteger() const;
  double asNumber() const;
  const std::string& asString() const;
  /// An array's elements, an object's members; empty for other values.
  const Array& items() const;
  const Object& members() const;
  /// An object's member, or null when absent or not an object.
  const Json* find(std::string_view key) const;

  /// Appends to an array (a null value becomes one).
  Json& push(Json v);
  /// Sets an object's member, replacing one of that key (a null value becomes an object).
  Json& set(std::string_view key, Json v);

  bool operator==(const Json&) const = default;

 private:
  std::variant<std::monostate, bool, std::int64_t, double, std::string, Array, Object> v_;
};

}  // namespace motorua
