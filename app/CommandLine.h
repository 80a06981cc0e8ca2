#pragma once
// The motorua command line: the window by default, --headless for tests and content tuning.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Result.h"

namespace motorua::app {

/// What one --watch samples: an object found by tag or path, and optionally one reflected
/// field of one of its components ("Component" + "a.b.c"); or the places of every active
/// object with a tag.
struct WatchTarget {
  enum class By { Tag, Path, EveryTagged } by = By::Tag;
  std::string key;        // the tag or the path
  int index = 0;          // which of the active objects with the tag ("tag=Moto[1]": the second)
  std::string component;  // empty: sample the transform and velocity
  std::string field;
  std::string text;  // the target as written, for the report
};

struct CommandLine {
  static constexpr int kDefaultFrames = 600;

  bool headless = false;
  std::string sceneName = "Dev";  // used when sceneIndex is unset
  std::optional<int> sceneIndex;
  std::optional<int> frames;
  double dt = 1.0 / 60.0;
  bool dtGiven = false;
  std::optional<std::string> prefsPath;
  std::string inputPath;
  std::string reportPath;
  std::vector<WatchTarget> watches;
  int every = 1;
  bool realtime = false;  // frames paced to the wall clock (runs that talk to other programs)
  std::string screenshotPath;
  std::string soundPath;  // the window's mix recorded to this WAV file
  bool help = false;
};

/// Parses the arguments after the program name. Errors are one line, naming the argument.
Result<CommandLine> parseCommandLine(std::span<const std::string_view> args);

/// Parses "tag=Tag", "tag=Tag[n]" (the n-th active object with the tag, from 0) or
/// "path=Parent/Child", optionally followed by "#Component.field.path"; or "tags=Tag".
Result<WatchTarget> parseWatch(std::string_view text);

/// The usage text printed by --help.
std::string usage();

}  // namespace motorua::app
