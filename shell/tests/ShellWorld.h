#pragma once
// A World that knows every game type, on content written by the test (or the game's own).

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

inline std::unique_ptr<World> shellWorld(const std::string& contentRoot) {
  WorldOptions o;
  o.contentRoot = contentRoot;
  auto w = std::make_unique<World>(o);
  registerGameTypes(w->types());
  return w;
}

}  // namespace motorua::test
