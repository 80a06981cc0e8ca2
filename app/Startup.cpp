/*
 * Turns the start arguments into a usable value or a one-line Error. sceneToLoad only picks a
 * name; loadStartScene calls it, loads the scene and, on failure, takes the reason from the
 * world's log. The path checks query the file system and create nothing.
 */
#include "app/Startup.h"

#include <algorithm>
#include <filesystem>

#include "platform/core/Content.h"
#include "platform/core/World.h"

namespace motorua::app {

namespace fs = std::filesystem;

Result<std::string> sceneToLoad(World& world, const CommandLine& cl) {
  const auto& build = world.content().buildScenes();
  if (cl.sceneIndex) {
    // With 3 scenes listed, index 2 is the last one accepted.
    if (*cl.sceneIndex >= int(build.size()))
      return Error{"--scene: no scene at build index " + std::to_string(*cl.sceneIndex) +
                   " (build.json lists " + std::to_string(build.size()) + ")"};
    return build[size_t(*cl.sceneIndex)];
  }
  const std::string& root = world.content().root();
  std::error_code ec;
  // A scene on disk but not in build.json is accepted too. With `ec`, a failed file query counts
  // as not found instead of throwing.
  if (world.content().buildIndexOf(cl.sceneName) < 0 &&
      !fs::is_regular_file(root + "/scenes/" + cl.sceneName + ".json", ec))
    return Error{"--scene: no scene '" + cl.sceneName + "' in build.json or " + root + "/scenes"};
  return cl.sceneName;
}

Result<void> loadStartScene(World& world, const CommandLine& cl) {
  auto scene = sceneToLoad(world, cl);
  if (!scene) return Error{scene.error()};
  const auto& log = world.log().entries();
  // Marks where this load's log lines begin, so older errors are not quoted as the reason.
  size_t first = log.size();
  if (world.loadSceneNow(scene.value())) return {};
  std::string why;
  size_t errors = 0;
  for (size_t i = std::min(first, log.size()); i < log.size(); ++i)
    if (log[i].level == LogLevel::Error && errors++ == 0) why = log[i].text;
  if (errors > 1) why += " (" + std::to_string(errors) + " errors in all)";
  return Error{"--scene: scene '" + scene.value() + "' cannot load: " + why};
}

Result<void> checkWritableFile(const std::string& flag, const std::string& path) {
  std::error_code ec;
  if (fs::is_directory(path, ec)) return Error{flag + ": '" + path + "' is a directory"};
  // A bare file name has an empty parent, which means the current directory and passes.
  fs::path dir = fs::path(path).parent_path();
  if (!dir.empty() && !fs::is_directory(dir, ec))
    return Error{flag + ": directory '" + dir.string() + "' does not exist"};
  return {};
}

Result<void> checkPrefsFile(const std::string& path) {
  // A damaged or unreadable file is no reason to refuse: the store keeps it and plays on.
  return checkWritableFile("--prefs", path);
}

}  // namespace motorua::app
