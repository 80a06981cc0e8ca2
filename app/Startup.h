#pragma once
// Start-up checks shared by the headless runner and the window: the scene to load and the
// preference file, refused with a one-line error before anything runs.

#include <string>

#include "app/CommandLine.h"
#include "platform/core/Result.h"

namespace motorua {
class World;
}

namespace motorua::app {

/// The scene name --scene asks for: a build index from build.json, or a name listed there or
/// present under scenes/.
Result<std::string> sceneToLoad(World& world, const CommandLine& cl);

/// Loads that scene now. One that cannot load (a name the loader refuses, a missing or damaged
/// file) is refused like a bad argument, naming the loader's first reason: nothing has run yet.
Result<void> loadStartScene(World& world, const CommandLine& cl);

/// A file the program will write: its directory must exist and it must not be a directory.
Result<void> checkWritableFile(const std::string& flag, const std::string& path);

/// The preference file's directory must exist and the file must not be a directory.
Result<void> checkPrefsFile(const std::string& path);

}  // namespace motorua::app
