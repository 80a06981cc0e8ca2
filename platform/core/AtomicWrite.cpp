#include "platform/core/AtomicWrite.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace motorua {

namespace {

Error failed(const char* what, const std::string& path) {
  return Error{std::string(what) + " '" + path + "' (" + std::strerror(errno) + ")"};
}

}  // namespace

Result<void> writeFileAtomically(const std::string& path, std::string_view text, int mode) {
  std::string tmp = path + ".tmp";
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
  if (fd < 0) return failed("cannot write", tmp);
  auto discard = [&](Error e) {
    ::close(fd);
    ::unlink(tmp.c_str());
    return e;
  };
  size_t off = 0;
  while (off < text.size()) {
    ssize_t n = ::write(fd, text.data() + off, text.size() - off);
    if (n < 0 && errno == EINTR) continue;
    if (n == 0) errno = EIO;
    if (n <= 0) return discard(failed("cannot write", tmp));
    off += size_t(n);
  }
  if (::fsync(fd) != 0) return discard(failed("cannot flush", tmp));
  if (::close(fd) != 0) {
    Error e = failed("cannot flush", tmp);
    ::unlink(tmp.c_str());
    return e;
  }
  if (std::rename(tmp.c_str(), path.c_str()) != 0) {
    Error e = failed("cannot replace", path);
    ::unlink(tmp.c_str());
    return e;
  }
  return {};
}

}  // namespace motorua
