#pragma once
// Errors as values for platform APIs. A result must be looked at: dropping one does not compile
// (warnings are errors), so a failure cannot pass for a success unseen. `E` is what a failure
// carries: a plain message by default, or a richer value (the content loader's list of errors).

#include <optional>
#include <string>
#include <type_traits>
#include <utility>

namespace motorua {

struct Error {
  std::string message;
};

template <class T, class E = Error>
class [[nodiscard]] Result {
 public:
  Result(T v) : value_(std::move(v)) {}
  Result(E e) : error_(std::move(e)) {}
  bool ok() const { return value_.has_value(); }
  explicit operator bool() const { return ok(); }
  T& value() { return *value_; }
  const T& value() const { return *value_; }
  T* operator->() { return &*value_; }
  T& operator*() { return *value_; }
  /// Why it failed (the message of a plain Error); empty on success.
  decltype(auto) error() const {
    if constexpr (std::is_same_v<E, Error>)
      return (error_.message);
    else
      return (error_);
  }

 private:
  std::optional<T> value_;
  E error_;
};

template <class E>
class [[nodiscard]] Result<void, E> {
 public:
  Result() = default;
  Result(E e) : failed_(true), error_(std::move(e)) {}
  bool ok() const { return !failed_; }
  explicit operator bool() const { return ok(); }
  /// Why it failed (the message of a plain Error); empty on success.
  decltype(auto) error() const {
    if constexpr (std::is_same_v<E, Error>)
      return (error_.message);
    else
      return (error_);
  }

 private:
  bool failed_ = false;
  E error_;
};

}  // namespace motorua
