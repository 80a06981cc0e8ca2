#pragma once
// A World that knows every game type, on content written by the test (or the game's own).

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/core/World.h"
#include "registry/GameTypes.h"
#include "testkit/TestKit.h"

namespace motorua::test {

/// Build scenes 0, 1 and 2 of a test's content, each holding what the test writes.
inline void writeBuild(const ContentDir& dir) {
  dir.write("build.json", R"({"scenes": ["Loading", "Menu", "Game", "Other"]})");
}

inline std::unique_ptr<World> shellWorld(const std::string& contentRoot,
                                         const std::string& prefsPath = "") {
  WorldOptions o;
  o.contentRoot = contentRoot;
  o.prefsPath = prefsPath;
  auto w = std::make_unique<World>(o);
  registerGameTypes(w->types());
  return w;
}

/// Runs of the game on one device: each run is a new World on the test's content that keeps its
/// store in the same file, so what one run stored the next one reads.
class DeviceRuns {
 public:
  explicit DeviceRuns(const ContentDir& dir)
      : contentRoot_(dir.path()), prefsFile_(dir.root / "prefs.json") {}

  /// A new run: the last one ends (saving its store), `stored` fills the store, then `scene`
  /// loads and runs its first frame. Null when the scene is refused.
  World* start(const std::string& scene, const std::function<void(PrefStore&)>& stored = nullptr) {
    world.reset();
    world = shellWorld(contentRoot_, prefsFile_.string());
    if (stored) stored(world->prefs());
    if (!world->loadSceneNow(scene)) return nullptr;
    world->frame();
    return world.get();
  }
  /// The first run on this device: nothing stored before `stored`.
  World* startFresh(const std::string& scene,
                    const std::function<void(PrefStore&)>& stored = nullptr) {
    world.reset();
    std::filesystem::remove(prefsFile_);
    return start(scene, stored);
  }

  std::unique_ptr<World> world;

 private:
  std::string contentRoot_;
  std::filesystem::path prefsFile_;
};

/// A test of the menu scene it writes, run as one device starts the game again and again; `part`
/// is the scene's one T, found after every start.
template <typename T>
class MenuRuns : public ::testing::Test {
 protected:
  ContentDir dir;
  DeviceRuns runs{dir};
  World* world = nullptr;
  T* part = nullptr;

  /// A first run of the game on this device, on the menu: nothing stored before `stored`.
  void startFresh(const std::function<void(PrefStore&)>& stored = nullptr) {
    ASSERT_TRUE(runs.startFresh("Menu", stored));
    found();
  }
  /// The next run of the game on the menu, with what the store holds.
  void start(const std::function<void(PrefStore&)>& stored = nullptr) {
    ASSERT_TRUE(runs.start("Menu", stored));
    found();
  }
  void found() {
    world = runs.world.get();
    part = world->findObjectOfType<T>();
    ASSERT_NE(part, nullptr);
  }
};

}  // namespace motorua::test
