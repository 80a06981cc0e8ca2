#pragma once
// The player's sign-in credential as this device keeps it. Internal to platform/services.

#include <string>
#include <utility>

#include "platform/core/Result.h"

namespace motorua::detail {

/// One file beside the preference store; without a path nothing is kept.
class CredentialFile {
 public:
  CredentialFile() = default;
  explicit CredentialFile(std::string path) : path_(std::move(path)) {}
  bool keeps() const { return !path_.empty(); }
  /// The stored credential, or "" when there is none that reads as one.
  std::string read() const;
  /// Replaces it whole, readable by this user only.
  Result<void> write(const std::string& credential) const;

 private:
  std::string path_;
};

}  // namespace motorua::detail
