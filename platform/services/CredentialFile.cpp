// Whoever holds the credential signs in as that player, so it is kept as a secret: written whole
// or not at all (temporary file, flush, rename) and readable by this user only, the temporary
// file included (its mode is set before anything is written to it). A file that does not read as
// a credential is passed over, and the next sign-in starts a new player.

#include "platform/services/CredentialFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>

namespace motorua::detail {

std::string CredentialFile::read() const {
  if (path_.empty()) return {};
  std::ifstream in(path_);
  if (!in) return {};
  nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
  if (!j.is_object() || !j.contains("credential") || !j["credential"].is_string()) return {};
  return j["credential"];
}

Result<void> CredentialFile::write(const std::string& credential) const {
  if (path_.empty()) return {};
  std::string tmp = path_ + ".tmp";
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return Error{"cannot write '" + tmp + "'"};
  std::string text = nlohmann::json{{"credential", credential}}.dump() + "\n";
  bool ok = ::fchmod(fd, 0600) == 0 &&
            ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size()) &&
            ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  if (!ok || std::rename(tmp.c_str(), path_.c_str()) != 0) {
    ::unlink(tmp.c_str());
    return Error{"cannot replace '" + path_ + "'"};
  }
  return {};
}

}  // namespace motorua::detail
