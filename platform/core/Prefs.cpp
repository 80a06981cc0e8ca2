/*
 * Keeps preferences in three maps and moves them to and from one JSON document with an object per
 * type. load() belongs before the first set call, since it overwrites entries with the same key.
 * Setters mark the store dirty only on a real change, and flush() then writes the whole document.
 * Once the file could not be read, set aside or written, saving_ stays off and flush() does
 * nothing.
 */
#include "platform/core/Prefs.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <nlohmann/json.hpp>

#include "platform/core/AtomicWrite.h"
#include "platform/core/Log.h"
#include "platform/math/Utf8.h"

namespace motorua {

using nlohmann::json;

namespace {

std::string reasonOf(int err) {
  return std::strerror(err);
}

// The whole file and the identity of what was read, or the errno that stopped the read
// (ENOENT: there is none).
int readAll(const std::string& path, std::string& out, struct stat& read) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno;
  // Asked of the open descriptor, not the path, so the identity belongs to the very file whose
  // bytes are read.
  if (::fstat(fd, &read) != 0) {
    // Saved first because close may change errno.
    int err = errno;
    ::close(fd);
    return err;
  }
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      int err = errno;
      ::close(fd);
      return err;
    }
    out.append(buf, size_t(n));
  }
  ::close(fd);
  return 0;
}

bool sameFile(const std::string& path, const struct stat& read) {
  struct stat now {};
  // Device and inode together identify a file. A save that renames a new file into place changes
  // the inode, which is how a replacement shows.
  return ::stat(path.c_str(), &now) == 0 && now.st_dev == read.st_dev && now.st_ino == read.st_ino;
}

// Moves the damaged file that was read to the first free "<path>.damaged[-N]", replacing nothing
// there, and only while `path` is still that file: another process may have saved a good one.
Result<std::string> keepAside(const std::string& path, const struct stat& read) {
  for (int i = 1; i < 1000; ++i) {
    if (!sameFile(path, read)) return Error{"it was replaced meanwhile"};
    std::string aside = path + ".damaged" + (i == 1 ? "" : "-" + std::to_string(i));
    // link fails with EEXIST when the name is taken, where rename would replace what is there. The
    // loop then tries "-2", "-3" and so on up to "-999".
    if (::link(path.c_str(), aside.c_str()) == 0) {
      // The data lives on under the new name. The path is compared again first, so that a file
      // saved there meanwhile keeps its name.
      if (sameFile(path, read)) ::unlink(path.c_str());
      return aside;
    }
    if (errno != EEXIST) return Error{reasonOf(errno)};
  }
  return Error{"no free name beside it"};
}

}  // namespace

PrefStore::PrefStore(std::string path, Log* log) : path_(std::move(path)), log_(log) {}

void PrefStore::warn(const std::string& text) {
  if (log_) log_->warning("preferences: " + text);
}

Result<void> PrefStore::load() {
  if (path_.empty()) return {};
  std::string text;
  struct stat read {};
  if (int err = readAll(path_, text, read); err == ENOENT) {
    return {};  // first run
  } else if (err != 0) {
    // The file exists but its content is unknown, so a later flush must not replace it with
    // defaults.
    saving_ = false;
    std::string why = "cannot read '" + path_ + "' (" + reasonOf(err) +
                      "); starting from defaults and not saving over it";
    warn(why);
    return Error{why};
  }
  // With exceptions turned off, bad text gives a discarded value. An empty file or a valid
  // document that is no object, such as a list, counts as damaged too.
  json doc = json::parse(text, nullptr, false);
  if (doc.is_discarded() || !doc.is_object()) {
    auto aside = keepAside(path_, read);
    std::string why;
    if (aside) {
      why = "'" + path_ + "' is damaged; kept as '" + aside.value() + "', starting from defaults";
    } else {
      saving_ = false;
      why = "'" + path_ + "' is damaged and could not be kept aside (" + aside.error() +
            "); starting from defaults and not saving over it";
    }
    warn(why);
    return Error{why};
  }
  std::vector<std::string> leftOut;
  // A section that is missing or not an object gives null and is skipped without a warning.
  auto section = [&](const char* name) -> const json* {
    auto it = doc.find(name);
    return it != doc.end() && it->is_object() ? &*it : nullptr;
  };
  if (auto* s = section("int"))
    for (auto& [k, v] : s->items()) {
      // Unsigned numbers are compared in their own type: 18446744073709551615 read as int64 would
      // be -1 and seem to fit. 2147483648 is left out, -2147483648 is kept, and 3.0 is left out
      // because it is no integer.
      bool fits = v.is_number_unsigned()
                      ? v.get<std::uint64_t>() <= std::uint64_t(std::numeric_limits<int>::max())
                      : v.is_number_integer() &&
                            v.get<std::int64_t>() >= std::numeric_limits<int>::min() &&
                            v.get<std::int64_t>() <= std::numeric_limits<int>::max();
      if (fits)
        ints_[k] = int(v.get<std::int64_t>());
      else
        leftOut.push_back("int '" + k + "'");
    }
  if (auto* s = section("float"))
    for (auto& [k, v] : s->items()) {
      // NAN sends anything that is not a number down the refusal path. The range test comes before
      // the cast, so 1e39 is left out and not converted.
      double d = v.is_number() ? v.get<double>() : NAN;
      if (std::isfinite(d) && std::fabs(d) <= double(std::numeric_limits<float>::max()))
        floats_[k] = float(d);
      else
        leftOut.push_back("float '" + k + "'");
    }
  if (auto* s = section("string"))
    for (auto& [k, v] : s->items()) {
      if (v.is_string())
        strings_[k] = v.get<std::string>();
      else
        leftOut.push_back("string '" + k + "'");
    }
  // Values that do not fit leave the load a success. The next write drops them from the file, as
  // flush() builds the document from the maps alone.
  if (!leftOut.empty()) {
    std::string list;
    for (auto& l : leftOut) list += (list.empty() ? "" : ", ") + l;
    warn("left out values of '" + path_ + "' that do not fit their type: " + list);
  }
  return {};
}

Result<void> PrefStore::write(const std::string& text) {
  return writeFileAtomically(path_, text, 0600);
}

Result<void> PrefStore::flush() {
  if (!dirty_ || path_.empty() || !saving_) return {};
  json doc = {{"int", json::object()}, {"float", json::object()}, {"string", json::object()}};
  for (auto& [k, v] : ints_) doc["int"][k] = v;
  // Stored as double: the shortest decimal form of a float widened to double parses back exactly.
  for (auto& [k, v] : floats_) doc["float"][k] = double(v);
  for (auto& [k, v] : strings_) doc["string"][k] = v;
  auto r = write(doc.dump(1, ' ', false, json::error_handler_t::replace));
  if (!r) {
    // Only this call returns the error. dirty_ stays set, but later flushes stop at the saving_
    // test and report success.
    saving_ = false;
    warn(r.error() + "; playing on without saving");
    return r;
  }
  dirty_ = false;
  return {};
}

int PrefStore::getInt(std::string_view key, int def) const {
  auto it = ints_.find(key);
  return it == ints_.end() ? def : it->second;
}
float PrefStore::getFloat(std::string_view key, float def) const {
  auto it = floats_.find(key);
  return it == floats_.end() ? def : it->second;
}
std::string PrefStore::getString(std::string_view key, std::string_view def) const {
  auto it = strings_.find(key);
  return it == strings_.end() ? std::string(def) : it->second;
}

void PrefStore::refuse(std::string_view key, std::string_view reason) {
  std::string id = std::string(reason) + ":" + std::string(key);
  if (refused_.insert(id).second)
    warn("refused " + std::string(reason) + " for '" + std::string(key) + "'");
}

bool PrefStore::acceptKey(std::string_view key) {
  if (isValidUtf8(key)) return true;
  // One fixed entry covers all bad keys, so the store warns about them once, without printing the
  // key.
  if (refused_.insert("key").second) warn("refused a key that is not UTF-8");
  return false;
}

void PrefStore::setInt(std::string_view key, int v) {
  if (!acceptKey(key)) return;
  // try_emplace leaves an existing value alone, so the old one can still be compared; setting the
  // same value again causes no write.
  auto [it, added] = ints_.try_emplace(std::string(key), v);
  if (added || it->second != v) dirty_ = true;
  it->second = v;
}
void PrefStore::setFloat(std::string_view key, float v) {
  if (!acceptKey(key)) return;
  if (!std::isfinite(v)) return refuse(key, "a float that is not finite");
  auto [it, added] = floats_.try_emplace(std::string(key), v);
  // Compares bits, because 0.0 == -0.0 holds and a change of sign would otherwise not be saved.
  if (added || std::memcmp(&it->second, &v, sizeof v) != 0) dirty_ = true;
  it->second = v;
}
void PrefStore::setString(std::string_view key, std::string_view v) {
  if (!acceptKey(key)) return;
  if (!isValidUtf8(v)) return refuse(key, "text that is not UTF-8");
  auto [it, added] = strings_.try_emplace(std::string(key), v);
  if (added || it->second != v) dirty_ = true;
  it->second = std::string(v);
}

bool PrefStore::hasKey(std::string_view key) const {
  return ints_.count(key) || floats_.count(key) || strings_.count(key);
}

}  // namespace motorua
