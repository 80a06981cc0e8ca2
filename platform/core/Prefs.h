#pragma once
// The device preference store: int, float and string values kept apart, each read with a
// default. Written atomically (temporary file, flush, rename) when flushed.

#include <map>
#include <string>
#include <string_view>

#include "platform/core/Result.h"

namespace motorua {

class PrefStore {
 public:
  /// An empty path keeps the store in memory only.
  explicit PrefStore(std::string path = {});

  /// Reads the file; a missing file is an empty store, a damaged one is refused.
  Result<void> load();
  /// Writes the file if something changed since the last write.
  Result<void> flush();

  int getInt(std::string_view key, int def = 0) const;
  float getFloat(std::string_view key, float def = 0) const;
  std::string getString(std::string_view key, std::string_view def = {}) const;
  void setInt(std::string_view key, int v);
  void setFloat(std::string_view key, float v);
  void setString(std::string_view key, std::string_view v);
  bool hasKey(std::string_view key) const;
  bool dirty() const { return dirty_; }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  std::map<std::string, int, std::less<>> ints_;
  std::map<std::string, float, std::less<>> floats_;
  std::map<std::string, std::string, std::less<>> strings_;
  bool dirty_ = false;
};

}  // namespace motorua
