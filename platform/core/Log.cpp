/*
 * Appends lines to one list, trims the oldest in blocks and prints to stderr when the echo is on.
 * Searches scan the kept lines, so a dropped line is no longer found.
 */
#include "platform/core/Log.h"

#include <cstdio>

namespace motorua {

const char* toString(LogLevel level) {
  switch (level) {
    case LogLevel::Info:
      return "info";
    case LogLevel::Warning:
      return "warning";
    case LogLevel::Error:
      return "error";
  }
  return "?";
}

namespace {

void echo(const LogEntry& e) {
  std::fprintf(stderr, "[%s] %.*s\n", toString(e.level), int(e.text.size()), e.text.data());
}

}  // namespace

void Log::write(LogLevel level, std::string_view text) {
  // Trimming waits for 20000 lines and then removes 10000, so the costly shift of the vector is
  // rare.
  if (entries_.size() >= 2 * kKept) {
    entries_.erase(entries_.begin(), entries_.begin() + long(kKept));
    dropped_ += kKept;
  }
  entries_.push_back({level, std::string(text)});
  if (echo_) echo(entries_.back());
}

void Log::echoFrom(size_t first) const {
  // Indexes shift when write() trims: entry 12000 becomes entry 2000.
  for (size_t i = first; i < entries_.size(); ++i) echo(entries_[i]);
}

bool Log::contains(std::string_view fragment, LogLevel level) const {
  for (auto& e : entries_)
    if (e.level == level && e.text.find(fragment) != std::string::npos) return true;
  return false;
}

bool Log::contains(std::string_view fragment) const {
  return count(fragment) > 0;
}

size_t Log::count(std::string_view fragment) const {
  size_t n = 0;
  for (auto& e : entries_)
    if (e.text.find(fragment) != std::string::npos) ++n;
  return n;
}

}  // namespace motorua
