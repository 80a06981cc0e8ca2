#pragma once
// The device preference store: int, float and string values kept apart, each read with a
// default. Every value it accepts reads back exactly after a save and reload; the rest is refused
// when set. Written atomically (a temporary file of its own, flush, rename, folder sync).

#include <map>
#include <set>
#include <string>
#include <string_view>

#include "platform/core/Result.h"

namespace motorua {

class Log;

class PrefStore {
 public:
  /// An empty path keeps the store in memory only. Warnings go to `log` when given.
  explicit PrefStore(std::string path = {}, Log* log = nullptr);

  /// Reads the file. A missing file is an empty store. A damaged one is kept aside under a new
  /// name and the store starts empty; one that cannot be read is never written over. Both are
  /// warned about and returned as the error; neither stops the caller.
  Result<void> load();
  /// Writes the file if something changed since the last write. The first failure is warned
  /// about and ends saving for this store's life: the values live on in memory.
  Result<void> flush();

  int getInt(std::string_view key, int def = 0) const;
  float getFloat(std::string_view key, float def = 0) const;
  std::string getString(std::string_view key, std::string_view def = {}) const;
  /// Keys and strings must be valid UTF-8 and floats finite; anything else is refused with a
  /// warning (once per key) and leaves the store as it was.
  void setInt(std::string_view key, int v);
  void setFloat(std::string_view key, float v);
  void setString(std::string_view key, std::string_view v);
  bool hasKey(std::string_view key) const;
  bool dirty() const { return dirty_; }
  /// False once the file could not be read or written: changes are then kept in memory only.
  bool saving() const { return saving_; }
  const std::string& path() const { return path_; }

 private:
  bool acceptKey(std::string_view key);
  void refuse(std::string_view key, std::string_view reason);
  void warn(const std::string& text);
  Result<void> write(const std::string& text);

  std::string path_;
  Log* log_ = nullptr;
  std::map<std::string, int, std::less<>> ints_;
  std::map<std::string, float, std::less<>> floats_;
  std::map<std::string, std::string, std::less<>> strings_;
  std::set<std::string, std::less<>> refused_;  // "reason:key" already warned about
  bool dirty_ = false;
  bool saving_ = true;
};

}  // namespace motorua
