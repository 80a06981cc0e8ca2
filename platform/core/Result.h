#pragma once
// Errors as values for platform APIs.

#include <optional>
#include <string>
#include <utility>

namespace motorua {

struct Error {
  std::string message;
};

template <class T>
class Result {
 public:
  Result(T v) : value_(std::move(v)) {}
  Result(Error e) : error_(std::move(e.message)) {}
  bool ok() const { return value_.has_value(); }
  explicit operator bool() const { return ok(); }
  T& value() { return *value_; }
  const T& value() const { return *value_; }
  T* operator->() { return &*value_; }
  T& operator*() { return *value_; }
  const std::string& error() const { return error_; }

 private:
  std::optional<T> value_;
  std::string error_;
};

template <>
class Result<void> {
 public:
  Result() = default;
  Result(Error e) : failed_(true), error_(std::move(e.message)) {}
  bool ok() const { return !failed_; }
  explicit operator bool() const { return ok(); }
  const std::string& error() const { return error_; }

 private:
  bool failed_ = false;
  std::string error_;
};

}  // namespace motorua
