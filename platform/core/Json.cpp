/*
 * Converts between JSON text and Json values, with nlohmann's library kept inside this source.
 * Parsing sends the library's events to a builder that writes directly into the Json tree;
 * printing goes the other way, through a temporary library tree. The readers answer a value of
 * another type with a neutral result, while push and set change the value and accept only null or
 * the matching container.
 */
#include "platform/core/Json.h"

#include <limits>

#include <nlohmann/json.hpp>

namespace motorua {

namespace {

using nl = nlohmann::ordered_json;

// Builds the value straight from the parser's events, with the open containers on a stack, so
// the depth can be refused before anything recurses.
class Builder : public nlohmann::json_sax<nl> {
 public:
  explicit Builder(Json& root) : root_(root) {}

  std::string error;

  bool null() override { return add(Json()); }
  bool boolean(bool v) override { return add(Json(v)); }
  bool number_integer(number_integer_t v) override { return add(Json(std::int64_t(v))); }
  bool number_unsigned(number_unsigned_t v) override {
    // Integers are stored signed, so 9223372036854775807 stays an integer, while
    // 9223372036854775808 becomes a double and may lose digits.
    if (v > number_unsigned_t(std::numeric_limits<std::int64_t>::max())) return add(double(v));
    return add(Json(std::int64_t(v)));
  }
  bool number_float(number_float_t v, const string_t&) override { return add(Json(double(v))); }
  bool string(string_t& v) override { return add(Json(std::move(v))); }
  bool binary(binary_t&) override { return fail("binary values are not JSON"); }
  bool start_object(std::size_t) override { return open(Json(Json::Object{})); }
  bool key(string_t& k) override {
    // Held until the value arrives. A container is placed under its key as soon as it opens, so
    // keys inside it may overwrite this one.
    key_ = std::move(k);
    return true;
  }
  bool end_object() override { return close(); }
  bool start_array(std::size_t) override { return open(Json(Json::Array{})); }
  bool end_array() override { return close(); }
  bool parse_error(std::size_t position, const std::string&,
                   const nlohmann::detail::exception&) override {
    return fail("not valid JSON at byte " + std::to_string(position));
  }

 private:
  bool fail(std::string why) {
    // The first reason is kept, and returning false makes the parser stop.
    if (error.empty()) error = std::move(why);
    return false;
  }
  // Stores v as the root or in the innermost open container and returns its address there, which
  // open needs for the stack. A repeated key replaces the earlier value: {"a":1,"a":2} leaves one
  // member with 2.
  Json* place(Json v) {
    if (open_.empty()) {
      root_ = std::move(v);
      return &root_;
    }
    Json& parent = *open_.back();
    return parent.isArray() ? &parent.push(std::move(v)) : &parent.set(key_, std::move(v));
  }
  bool add(Json v) {
    place(std::move(v));
    return true;
  }
  bool open(Json container) {
    // Checked before the container is stored: with 100 open, the next one is refused.
    if (int(open_.size()) >= Json::kMaxDepth)
      return fail("not valid JSON: nested deeper than " + std::to_string(Json::kMaxDepth) +
                  " levels");
    // Only the innermost container grows, so pointers to the enclosing ones stay valid.
    open_.push_back(place(std::move(container)));
    return true;
  }
  bool close() {
    open_.pop_back();
    return true;
  }

  Json& root_;
  std::vector<Json*> open_;
  std::string key_;
};

nl toLibrary(const Json& v) {
  // The type is the variant's index, so the enum and the variant's alternatives must stay in the
  // same order.
  switch (v.type()) {
    case Json::Type::Null:
      return nullptr;
    case Json::Type::Bool:
      return v.asBool();
    case Json::Type::Integer:
      return v.asInteger();
    case Json::Type::Number:
      return v.asNumber();
    case Json::Type::String:
      return v.asString();
    case Json::Type::Array: {
      // Starts as an array rather than null, so that an empty list prints as [] and not as null.
      nl a = nl::array();
      for (auto& e : v.items()) a.push_back(toLibrary(e));
      return a;
    }
    case Json::Type::Object: {
      nl o = nl::object();
      for (auto& [k, e] : v.members()) o[k] = toLibrary(e);
      return o;
    }
  }
  return nullptr;
}

// The readers return references, so the empty answers must outlive every call.
const Json::Array kNoItems;
const Json::Object kNoMembers;
const std::string kNoText;

}  // namespace

Result<Json> Json::parse(std::string_view text) {
  Json root;
  Builder b(root);
  if (!nl::sax_parse(text, &b) || !b.error.empty())
    return Error{b.error.empty() ? "not valid JSON" : b.error};
  return root;
}

std::string Json::dump(int indent) const {
  // A negative indent gives one line. Non-ASCII text is written as it is, and the replace handler
  // avoids the exception the library would throw on invalid UTF-8. Infinity and NaN come out as
  // null.
  return toLibrary(*this).dump(indent, ' ', false, nl::error_handler_t::replace);
}

bool Json::asBool() const {
  auto* v = std::get_if<bool>(&v_);
  return v && *v;
}

std::int64_t Json::asInteger() const {
  // No conversion takes place: a value stored as the double 2.0 gives 0 here, though asNumber also
  // accepts integers.
  auto* v = std::get_if<std::int64_t>(&v_);
  return v ? *v : 0;
}

double Json::asNumber() const {
  if (auto* i = std::get_if<std::int64_t>(&v_)) return double(*i);
  auto* v = std::get_if<double>(&v_);
  return v ? *v : 0;
}

const std::string& Json::asString() const {
  auto* v = std::get_if<std::string>(&v_);
  return v ? *v : kNoText;
}

const Json::Array& Json::items() const {
  auto* v = std::get_if<Array>(&v_);
  return v ? *v : kNoItems;
}

const Json::Object& Json::members() const {
  auto* v = std::get_if<Object>(&v_);
  return v ? *v : kNoMembers;
}

const Json* Json::find(std::string_view key) const {
  for (auto& [k, v] : members())
    if (k == key) return &v;
  return nullptr;
}

Json& Json::push(Json v) {
  if (isNull()) v_ = Array{};
  // Throws std::bad_variant_access when the value is neither null nor an array. The returned
  // reference holds only until the array next grows.
  auto& a = std::get<Array>(v_);
  a.push_back(std::move(v));
  return a.back();
}

Json& Json::set(std::string_view key, Json v) {
  if (isNull()) v_ = Object{};
  auto& o = std::get<Object>(v_);
  // A replaced member keeps its position; a new one goes to the end.
  for (auto& [k, e] : o)
    if (k == key) return e = std::move(v);
  o.emplace_back(std::string(key), std::move(v));
  return o.back().second;
}

}  // namespace motorua
