#include "platform/core/Prefs.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include <fcntl.h>
#include <unistd.h>
#include <nlohmann/json.hpp>

namespace motorua {

using nlohmann::json;

PrefStore::PrefStore(std::string path) : path_(std::move(path)) {}

Result<void> PrefStore::load() {
  if (path_.empty()) return {};
  std::ifstream in(path_, std::ios::binary);
  if (!in) return {};  // first run
  std::stringstream buf;
  buf << in.rdbuf();
  json doc = json::parse(buf.str(), nullptr, false);
  if (doc.is_discarded() || !doc.is_object())
    return Error{"'" + path_ + "' is not a preference file"};
  auto section = [&](const char* name) -> const json* {
    auto it = doc.find(name);
    return it != doc.end() && it->is_object() ? &*it : nullptr;
  };
  if (auto* s = section("int"))
    for (auto& [k, v] : s->items())
      if (v.is_number_integer()) ints_[k] = v.get<int>();
  if (auto* s = section("float"))
    for (auto& [k, v] : s->items())
      if (v.is_number()) floats_[k] = v.get<float>();
  if (auto* s = section("string"))
    for (auto& [k, v] : s->items())
      if (v.is_string()) strings_[k] = v.get<std::string>();
  return {};
}

Result<void> PrefStore::flush() {
  if (!dirty_ || path_.empty()) return {};
  json doc = {{"int", json::object()}, {"float", json::object()}, {"string", json::object()}};
  for (auto& [k, v] : ints_) doc["int"][k] = v;
  // Stored as double: the shortest decimal form of a float widened to double parses back exactly.
  for (auto& [k, v] : floats_) doc["float"][k] = double(v);
  for (auto& [k, v] : strings_) doc["string"][k] = v;
  std::string text = doc.dump(1, ' ', false, json::error_handler_t::replace);

  std::string tmp = path_ + ".tmp";
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (fd < 0) return Error{"cannot write '" + tmp + "'"};
  size_t off = 0;
  while (off < text.size()) {
    ssize_t n = ::write(fd, text.data() + off, text.size() - off);
    if (n <= 0) {
      ::close(fd);
      ::unlink(tmp.c_str());
      return Error{"cannot write '" + tmp + "'"};
    }
    off += size_t(n);
  }
  if (::fsync(fd) != 0 || ::close(fd) != 0) {
    ::unlink(tmp.c_str());
    return Error{"cannot flush '" + tmp + "'"};
  }
  if (std::rename(tmp.c_str(), path_.c_str()) != 0) {
    ::unlink(tmp.c_str());
    return Error{"cannot replace '" + path_ + "'"};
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

void PrefStore::setInt(std::string_view key, int v) {
  auto [it, added] = ints_.try_emplace(std::string(key), v);
  if (added || it->second != v) dirty_ = true;
  it->second = v;
}
void PrefStore::setFloat(std::string_view key, float v) {
  auto [it, added] = floats_.try_emplace(std::string(key), v);
  if (added || std::memcmp(&it->second, &v, sizeof v) != 0) dirty_ = true;
  it->second = v;
}
void PrefStore::setString(std::string_view key, std::string_view v) {
  auto [it, added] = strings_.try_emplace(std::string(key), v);
  if (added || it->second != v) dirty_ = true;
  it->second = std::string(v);
}

bool PrefStore::hasKey(std::string_view key) const {
  return ints_.count(key) || floats_.count(key) || strings_.count(key);
}

}  // namespace motorua
