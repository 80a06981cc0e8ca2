#pragma once
// The World's log: levels info, warning and error; every line is kept for tests and reports.

#include <string>
#include <string_view>
#include <vector>

namespace motorua {

enum class LogLevel { Info, Warning, Error };

struct LogEntry {
  LogLevel level;
  std::string text;
};

class Log {
 public:
  void info(std::string_view text) { write(LogLevel::Info, text); }
  void warning(std::string_view text) { write(LogLevel::Warning, text); }
  void error(std::string_view text) { write(LogLevel::Error, text); }
  void write(LogLevel level, std::string_view text);

  /// The kept lines, oldest first. A long run keeps the newest `kKept` to `2 * kKept` lines,
  /// so a message repeated every frame cannot grow the log without bound.
  const std::vector<LogEntry>& entries() const { return entries_; }
  /// Lines let go of to keep the log bounded.
  size_t dropped() const { return dropped_; }
  static constexpr size_t kKept = 10000;
  /// True when some entry at `level` contains `fragment`.
  bool contains(std::string_view fragment, LogLevel level) const;
  bool contains(std::string_view fragment) const;
  size_t count(std::string_view fragment) const;
  void clear() { entries_.clear(); }
  /// Echo new lines to stderr (the interactive game and the runner do).
  void setEcho(bool on) { echo_ = on; }
  /// Echoes the kept lines from index `first` on: lines logged while the echo was held back.
  void echoFrom(size_t first) const;

 private:
  std::vector<LogEntry> entries_;
  size_t dropped_ = 0;
  bool echo_ = false;
};

const char* toString(LogLevel level);

}  // namespace motorua
