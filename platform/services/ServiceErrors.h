#pragma once
// Typed failures of the online services. Code that guards a call catches the kind of its
// service; transport failures and time-outs of a call are that call's service's failure.
// Messages are for people and never carry a token, credential or join code.

#include <exception>
#include <stdexcept>
#include <string>

#include "platform/core/Task.h"

namespace motorua {

class ServiceError : public std::runtime_error {
 public:
  /// `reason` names the failure for programs ("room_full", "timeout", "unreachable", ...).
  ServiceError(std::string reason, const std::string& message)
      : std::runtime_error(message), reason_(std::move(reason)) {}
  const std::string& reason() const { return reason_; }
  std::string message() const { return what(); }

 private:
  std::string reason_;
};

/// Sign-in failures, and calls made before signing in.
class AuthError : public ServiceError {
  using ServiceError::ServiceError;
};
class LobbyServiceError : public ServiceError {
  using ServiceError::ServiceError;
};
class RelayServiceError : public ServiceError {
  using ServiceError::ServiceError;
};

/// The failure message of a finished task, read without throwing ("" while pending or after
/// success); reading it counts as handling the failure.
template <class T>
std::string failureMessage(const Task<T>& task) {
  if (!task.failed()) return {};
  task.state()->observed = true;
  try {
    std::rethrow_exception(task.state()->error);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "unknown failure";
  }
}

}  // namespace motorua
