#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/core/World.h"

namespace motorua {
namespace {

struct Late : WorldSystem {
  explicit Late(World&) {}
  std::vector<Stage> seen;
  void onStage(Stage s) override { seen.push_back(s); }
};

/// At its first stage it adds more systems, as a component does that looks up a per-World
/// handle for the first time while the network stage spawns it.
struct Adder : WorldSystem {
  explicit Adder(World& w) : world(w) {}
  World& world;
  bool done = false;
  void onStage(Stage s) override {
    if (s != Stage::NetworkReceive || done) return;
    done = true;
    // Enough additions to move the list of systems.
    for (int i = 0; i < 64; ++i) world.addSystem<Late>(world);
  }
};

TEST(Systems, ASystemAddedDuringAStageJoinsWithoutBreakingIt) {
  World w;
  w.addSystem<Adder>(w);
  w.frame();
  w.frame();
  Late* late = w.system<Late>();
  ASSERT_NE(late, nullptr);
  // Added during the first frame's network stage, it takes part in that stage already and in
  // the whole of the next frame.
  EXPECT_EQ(std::count(late->seen.begin(), late->seen.end(), Stage::NetworkReceive), 2);
  EXPECT_EQ(std::count(late->seen.begin(), late->seen.end(), Stage::Render), 2);
}

}  // namespace
}  // namespace motorua
