// The solve: each island of touching or jointed bodies is solved with the iterations its bodies
// ask for, contacts and joints alike, and the same whatever other islands the world holds.

#include <memory>
#include <vector>

#include "platform/physics/tests/PhysicsFixture.h"

namespace motorua::test {
namespace {

using M = ConfigurableJointMotion;

struct Chain {
  float x;
  int linkIterations, weightIterations;
};

/// Chains of six 1 kg links hanging from the world, ball-jointed 0.5 m apart, with a 100 kg
/// weight at the end: a hard case for an iterative solver, whose joints stretch the fewer
/// iterations it gets. They are built link by link across the chains, so each chain's joints
/// lie spread over the world's list. Returns the weights.
std::vector<Rigidbody*> chains(World& world, const std::vector<Chain>& specs) {
  std::vector<Rigidbody*> prev(specs.size(), nullptr);
  for (int i = 0; i <= 6; ++i) {
    for (size_t c = 0; c < specs.size(); ++c) {
      bool weight = i == 6;
      GameObject& go = world.createObject("link");
      go.transform().setPosition({specs[c].x, 10.0f - 0.5f * float(i), 0});
      go.addComponent<SphereCollider>().setRadius(0.1f);
      auto& rb = go.addComponent<Rigidbody>();
      rb.setMass(weight ? 100.0f : 1.0f);
      rb.setSolverIterations(weight ? specs[c].weightIterations : specs[c].linkIterations);
      auto& j = go.addComponent<ConfigurableJoint>();
      if (prev[c]) j.setConnectedBody(prev[c]);
      j.setAnchor({0, 0.25f, 0});
      j.xMotion = j.yMotion = j.zMotion = M::Locked;
      prev[c] = &rb;
    }
  }
  return prev;
}

class SolveTest : public PhysicsTest {
 protected:
  /// Five 1 kg boxes with a 50 kg one on top, on the floor: too few contact iterations and the
  /// weight presses through them. Returns the top box.
  Rigidbody& stack(float x, int iterations) {
    Rigidbody* top = nullptr;
    for (int i = 0; i < 6; ++i) {
      top = &dynamicBox({x, 0.25f + 0.5f * float(i), 0}, {0.5f, 0.5f, 0.5f}, i == 5 ? 50.0f : 1);
      top->setSolverIterations(iterations);
    }
    return *top;
  }
};

TEST_F(SolveTest, TheMostIterationsAnyBodyOfAnIslandAsksForSolveTheWholeIsland) {
  floor();
  std::vector<Rigidbody*> ends = chains(world, {{0, 2, 2}, {5, 30, 30}, {10, 2, 30}, {15, 30, 2}});
  float start = ends[0]->position().y;
  Rigidbody& few = stack(-10, 2);
  Rigidbody& many = stack(-20, 30);
  steps(50);
  auto drop = [&](int c) { return start - ends[size_t(c)]->position().y; };
  EXPECT_LT(drop(1), 0.25f * drop(0)) << "more iterations hold joints better";
  // One body asking for more raises its whole island, whichever end of a joint it is on.
  EXPECT_FLOAT_EQ(drop(2), drop(1));
  EXPECT_FLOAT_EQ(drop(3), drop(1));
  // Contacts take the island's iterations too.
  EXPECT_NEAR(many.position().y, 2.75f, 0.05f) << "the stack holds the weight";
  EXPECT_LT(few.position().y, 1.5f) << "the weight presses through";
}

TEST_F(SolveTest, AnIslandEndsTheSameAloneAndAmongOthers) {
  // The chain under test, alone in a world of its own, then among others whose joints are
  // added between its own.
  auto end = [](bool crowd) {
    auto w = std::make_unique<World>(options());
    World& world = *w;
    std::vector<Chain> specs;
    if (crowd)
      for (int i = 0; i < 6; ++i) specs.push_back({-5.0f * float(i + 1), 2 + i, 30 - i});
    specs.push_back({0, 6, 6});
    if (crowd)
      for (int i = 0; i < 6; ++i) specs.push_back({5.0f * float(i + 1), 30 - i, 2 + i});
    Rigidbody& under = *chains(world, specs)[crowd ? 6 : 0];
    for (int i = 0; i < 50; ++i) world.frame();
    return under.position();
  };
  Vec3 alone = end(false), crowd = end(true);
  EXPECT_EQ(alone.x, crowd.x);
  EXPECT_EQ(alone.y, crowd.y);
  EXPECT_EQ(alone.z, crowd.z);
}

TEST_F(SolveTest, AStackEndsTheSameAloneAndAmongOthers) {
  // Leaning stacks of boxes on one floor, each an island of its own contacts; the stack under
  // test alone, then among others built level by level with it, so that their contacts are
  // found, and kept, between its own.
  auto end = [](int others) {
    auto w = std::make_unique<World>(options());
    World& world = *w;
    GameObject& floor = world.createObject("floor");
    floor.transform().setPosition({0, -0.5f, 0});
    floor.addComponent<BoxCollider>().setSize({200, 1, 200});
    std::vector<float> xs;
    for (int i = 0; i < others; ++i) xs.push_back(-6.0f * float(i + 1));
    xs.push_back(0);
    for (int i = 0; i < others; ++i) xs.push_back(6.0f * float(i + 1));
    Rigidbody* under = nullptr;
    for (int level = 0; level < 5; ++level)
      for (float x : xs) {
        GameObject& go = world.createObject("box");
        go.transform().setPosition({x + 0.08f * float(level), 0.25f + 0.5f * float(level), 0});
        go.transform().setRotation(Quat::euler(0, 7.0f * float(level), 0));
        go.addComponent<BoxCollider>().setSize({0.5f, 0.5f, 0.5f});
        auto& rb = go.addComponent<Rigidbody>();
        rb.setMass(1.0f + float(level));
        if (x == 0) under = &rb;
      }
    for (int i = 0; i < 80; ++i) world.frame();
    return std::pair(under->position(), under->rotation());
  };
  auto alone = end(0);
  for (int others : {3, 8, 20}) {
    auto crowd = end(others);
    EXPECT_EQ(alone.first.x, crowd.first.x) << others << " other stacks";
    EXPECT_EQ(alone.first.y, crowd.first.y) << others << " other stacks";
    EXPECT_EQ(alone.first.z, crowd.first.z) << others << " other stacks";
    EXPECT_EQ(alone.second.w, crowd.second.w) << others << " other stacks";
  }
}

}  // namespace
}  // namespace motorua::test
