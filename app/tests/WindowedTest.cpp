/*
 * Checks the default preferences path under four settings of XDG_DATA_HOME and HOME, with EnvVar
 * restoring the environment after each.
 */
#include "app/Windowed.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace motorua::app {
namespace {

// Sets or clears an environment variable for one scope.
class EnvVar {
 public:
  EnvVar(const char* name, const char* value) : name_(name) {
    // Copied into a string, because the pointer from getenv may not survive the setenv below.
    if (const char* old = std::getenv(name)) old_ = old;
    value ? ::setenv(name, value, 1) : ::unsetenv(name);
  }
  ~EnvVar() { old_ ? ::setenv(name_, old_->c_str(), 1) : ::unsetenv(name_); }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

TEST(Windowed, DefaultPrefsPathFollowsTheDataDirectory) {
  struct Case {
    const char* xdg;
    const char* home;
    std::string expected;
  };
  // An empty XDG_DATA_HOME counts as unset, and with neither variable the path is empty.
  const Case cases[] = {
      {"/data", "/home/ana", "/data/motorua/prefs.json"},
      {"", "/home/ana", "/home/ana/.local/share/motorua/prefs.json"},
      {nullptr, "/home/ana", "/home/ana/.local/share/motorua/prefs.json"},
      {nullptr, nullptr, ""},
  };
  for (const auto& c : cases) {
    EnvVar xdg("XDG_DATA_HOME", c.xdg);
    EnvVar home("HOME", c.home);
    EXPECT_EQ(defaultPrefsPath(), c.expected) << (c.xdg ? c.xdg : "(unset)");
  }
}

}  // namespace
}  // namespace motorua::app
