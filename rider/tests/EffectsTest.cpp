// Sparks and tail damage.

#include <gtest/gtest.h>

#include "platform/physics/Physics.h"
#include "platform/render/RenderWorld.h"
#include "rider/FaiscaSystem.h"
#include "rider/MotoTailDamage.h"
#include "rider/tests/CrashKit.h"

namespace motorua::test {
namespace {

// One hosted bike and no client; sparks and ps are plain pointers into that bike, set once in
// SetUp, so they hold only while it stays spawned.
class Sparks : public CrashSession {
 protected:
  FaiscaSystem* sparks = nullptr;
  ParticleSystem* ps = nullptr;
  void SetUp() override {
    startHost();
    GameObject& bike = spawnFor(0, {0, 0.3f, 0}, "PlayerMoto").gameObject();
    pump();
    sparks = bike.getComponentInChildren<FaiscaSystem>(true);
    ASSERT_NE(sparks, nullptr);
    ps = sparks->ps.get();
    ASSERT_NE(ps, nullptr);
  }
  /// Runs frames until one more physics step has run.
  void step() {
    // A pumped frame need not contain a physics step, so the wait compares the step count instead
    // of counting frames. The one-step figures in the tests hold only if the frame that ends the
    // wait runs a single step.
    std::uint64_t n = host->world->stepCount();
    while (host->world->stepCount() == n) pump();
  }
};

TEST_F(Sparks, HeldTheHeatGainsFourTenthsOfAPercentOfTheGapPerStepReleasedItLosesTwoPercent) {
  ASSERT_TRUE(ui(*host).press("Moto/DrivingControls/Forward").ok());
  pump(2);
  // Set after the pumped frames, so that any heat gained while the press took hold is discarded.
  // From 0 the gap to 70 is 70, and one step adds 0.28.
  sparks->temperature = 0;
  step();
  EXPECT_NEAR(sparks->temperature, 70 * 0.004f, 1e-4f);
  ASSERT_TRUE(ui(*host).release("Moto/DrivingControls/Forward").ok());
  pump(2);
  sparks->temperature = 70;
  step();
  EXPECT_NEAR(sparks->temperature, 70 * 0.98f, 1e-3f);
}

// The emission rate passes zero at 50 and would run down to -240 just above 20: below 50 the
// sparks emit nothing, never a negative rate.
TEST_F(Sparks, TheRateIsNeverNegativeAndRisesFromFiftyTo160AtSeventy) {
  struct Case {
    float before;  // the temperature before a released step (it loses 2 %)
    float rate;
  };
  // The step cools before the rate is read: 51 becomes 49.98, just under 50, and gives 0, while 60
  // / 0.98 lands on 60 and gives 80, which is 8 per degree above 50.
  const Case cases[] = {{20, 0}, {21, 0}, {30, 0}, {51, 0}, {60 / 0.98f, 80}, {70 / 0.98f, 160}};
  for (const Case& c : cases) {
    sparks->temperature = c.before;
    step();
    EXPECT_NEAR(ps->emissionRate(), c.rate, 0.01f) << "from " << c.before;
    // The tolerance above would still accept a rate slightly below zero; this does not.
    EXPECT_GE(ps->emissionRate(), 0) << "from " << c.before;
  }
  // Held at 30 degrees the effect lets its last sparks die and sends out no new ones.
  for (int i = 0; i < 60; ++i) {
    // Set again before each step, or the 2 % loss would carry the temperature away from 30.
    sparks->temperature = 30 / 0.98f;
    step();
  }
  EXPECT_EQ(ps->particleCount(), 0);
}

/// A tail 0.2 m above a box, with `models` damage models.
struct Tail : ::testing::Test {
  World world{[] {
    WorldOptions o;
    o.frameDelta = 1.0 / 60;
    return o;
  }()};
  MotoTailDamage* tail = nullptr;
  GameObject* ground = nullptr;
  void make(int models, const char* groundTag = "Ground") {
    ground = &world.createObject("Ground");
    ground->setTag(groundTag);
    // A box 1 m high centred at -0.5 has its top at y = 0.
    ground->transform().setPosition({0, -0.5f, 0});
    ground->addComponent<BoxCollider>().setSize({10, 1, 10});
    GameObject& t = world.createObject("Tail");
    t.transform().setPosition({0, 0.2f, 0});
    for (int i = 0; i < models; ++i) {
      GameObject& m = world.createObject("Rabeta" + std::to_string(i), &t);
      m.setActive(i == 0);
    }
    tail = &t.addComponent<MotoTailDamage>();
    // Children are taken in creation order, so the index in rabetas equals the damage level that
    // shows the model.
    for (int i = 0; i < models; ++i) tail->rabetas.emplace_back(&t.child(i));
  }
  void scrape(double seconds) { world.runFor(seconds); }
};

TEST_F(Tail, ScrapingRaisesOneLevelPerSecondUpToTheLastModel) {
  make(3);
  // Checks fall half a second away from a level change: 1.5 s gives level 1, 2.5 s in total gives
  // level 2.
  scrape(1.5);
  EXPECT_EQ(tail->danoAtual, 1);
  scrape(1.0);
  EXPECT_EQ(tail->danoAtual, 2);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(tail->rabetas[size_t(i)]->activeSelf(), i == 2);
  scrape(3);
  EXPECT_EQ(tail->danoAtual, 2) << "the last model is the cap";
  EXPECT_EQ(world.log().count("Dano na rabeta: Nível 1"), 1u);
  EXPECT_EQ(world.log().count("Dano na rabeta: Nível 2"), 1u);
  EXPECT_EQ(world.log().count("Dano na rabeta: Nível 3"), 0u);
}

TEST_F(Tail, OneFrameOffTheGroundStartsTheCountAgain) {
  make(3);
  scrape(0.9);
  tail->transform().setPosition({0, 1, 0});
  world.frame();
  tail->transform().setPosition({0, 0.2f, 0});
  // Without the reset the two scrapes would add up to 1.8 s and raise a level; restarted, the
  // count reaches 1 s only during the next 0.2 s.
  scrape(0.9);
  EXPECT_EQ(tail->danoAtual, 0);
  scrape(0.2);
  EXPECT_EQ(tail->danoAtual, 1);
}

TEST_F(Tail, OnlyGroundScrapesAndOneModelNeverDamages) {
  make(3, "Untagged");
  scrape(3);
  EXPECT_EQ(tail->danoAtual, 0) << "a box not tagged Ground";
  world.destroy(*ground);
  // Done before the second make, which overwrites both pointers.
  world.destroy(tail->gameObject());
  world.frame();
  make(1);
  scrape(3);
  EXPECT_EQ(tail->danoAtual, 0) << "a single model";
}

}  // namespace
}  // namespace motorua::test
