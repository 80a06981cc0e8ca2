/*
 * Writes the text to a uniquely named file in the target's folder, flushes and closes it, and only
 * then renames it over the target. Each failure before the rename removes the temporary file and
 * reports the system's reason.
 */
#include "platform/core/AtomicWrite.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace motorua {

namespace {

// "a.txt" gives ".", "/a.txt" gives "/" and "d/a.txt" gives "d".
std::string folderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

bool writeAll(int fd, std::string_view text) {
  size_t off = 0;
  while (off < text.size()) {
    ssize_t n = ::write(fd, text.data() + off, text.size() - off);
    // A signal may interrupt the call before anything is written; the same piece is then tried
    // again.
    if (n < 0 && errno == EINTR) continue;
    if (n == 0) errno = EIO;
    if (n <= 0) return false;
    off += size_t(n);
  }
  return true;
}

Error failed(const char* what, const std::string& path, int err) {
  return Error{std::string(what) + " '" + path + "' (" + std::strerror(err) + ")"};
}

}  // namespace

Result<void> writeFileAtomically(const std::string& path, std::string_view text, int mode) {
  // A temporary name of its own: two processes saving one file never write one temporary.
  std::string tmp = path + ".XXXXXX";
  int fd = ::mkstemp(tmp.data());
  if (fd < 0) return failed("cannot write beside", path, errno);
  auto discard = [&](const char* what, const std::string& name) {
    // Saved first, because closing and unlinking may overwrite `errno`.
    int err = errno;
    ::close(fd);
    ::unlink(tmp.c_str());
    return failed(what, name, err);
  };
  // `mkstemp` creates the file readable and writable by its owner only, so the requested mode must
  // be set explicitly.
  if (::fchmod(fd, mode_t(mode)) != 0 || !writeAll(fd, text) || ::fsync(fd) != 0)
    return discard("cannot write", tmp);
  if (::close(fd) != 0) {
    int err = errno;
    ::unlink(tmp.c_str());
    return failed("cannot write", tmp, err);
  }
  if (std::rename(tmp.c_str(), path.c_str()) != 0) {
    int err = errno;
    ::unlink(tmp.c_str());
    return failed("cannot replace", path, err);
  }
  // The rename itself reaches the disk only with its folder.
  int dir = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // A failure here is ignored, since the target has already been replaced.
  if (dir >= 0) {
    (void)::fsync(dir);
    ::close(dir);
  }
  return {};
}

}  // namespace motorua
