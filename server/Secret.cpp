/*
 * Gives the caller the signing secret as raw bytes, read from a hex text file or, when no file is
 * there, freshly made and stored as hex. Both paths return the same bytes for the same file, so a
 * first run and later runs agree. A file that exists but cannot be opened, or whose mode or
 * content is refused, gives an Error and is left as it is.
 */
#include "server/Secret.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "server/Crypto.h"

namespace motorua::server {

namespace {
constexpr std::size_t kSecretBytes = 32;

std::string systemError(const std::string& path, const char* what) {
  return path + ": " + what + ": " + std::strerror(errno);
}

Result<std::string> readSecret(const std::string& path, int fd) {
  struct stat st {};
  // Asks the open descriptor, not the path, so the mode checked belongs to the file that is read.
  if (fstat(fd, &st) != 0) return Error{systemError(path, "cannot stat")};
  if (st.st_mode & (S_IRWXG | S_IRWXO))
    return Error{path + ": readable by others; allow only its owner (chmod 600)"};
  std::string hex;
  char buf[256];
  for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) hex.append(buf, std::size_t(n));
  while (!hex.empty() && (hex.back() == '\n' || hex.back() == '\r')) hex.pop_back();
  // Two digits make one byte: 64 digits are the least, 66 pass and 65 are refused.
  if (hex.size() < 2 * kSecretBytes || hex.size() % 2 || hex.size() > 1024)
    return Error{path + ": expected at least " + std::to_string(2 * kSecretBytes) + " hex digits"};
  auto bytes = hexDecode(hex);
  if (!bytes) return Error{path + ": expected hex digits only"};
  return *bytes;
}
}  // namespace

Result<std::string> loadOrCreateSecret(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd >= 0) {
    auto r = readSecret(path, fd);
    ::close(fd);
    return r;
  }
  if (errno != ENOENT) return Error{systemError(path, "cannot open")};
  // O_EXCL: two servers starting together never overwrite each other's secret.
  fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) {
    // The file appeared between the two opens, so start over and read the secret in it.
    if (errno == EEXIST) return loadOrCreateSecret(path);
    return Error{systemError(path, "cannot create")};
  }
  std::string bytes = randomBytes(kSecretBytes), hex = hexEncode(bytes) + "\n";
  bool ok = ::write(fd, hex.data(), hex.size()) == ssize_t(hex.size()) && ::fsync(fd) == 0;
  ::close(fd);
  if (!ok) {
    ::unlink(path.c_str());
    return Error{systemError(path, "cannot write")};
  }
  return bytes;
}

}  // namespace motorua::server
