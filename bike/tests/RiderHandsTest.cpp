// The counter-steer lean of the rider's chest and head on a wheelie, the hands' open pose over
// the animation, and the decorative wheel spinner.

#include <cmath>

#include "bike/FrontWheel.h"
#include "platform/anim/tests/AnimTest.h"
#include "testkit/game/GameKit.h"

namespace motorua::test {
namespace {

// Checks how single components turn transforms: a test writes the inputs, steps whole frames and
// compares local rotations with angles worked out by hand. The fixture runs a host without a
// client and switches the bike's controller off, so the wheelie flag and steering written by
// steer() are still there when the lean reads them. chestOrig and headOrig, read before any
// steering, are the base the expected turns are applied over. The finger order and spinner tests
// build a bare World instead and need no bike.
struct CounterSteer : RiderSession {
  std::unique_ptr<RiderParts> parts;
  RiderCounterSteerLean* lean = nullptr;
  Quat chestOrig, headOrig;

  void SetUp() override {
    startHost();
    spawn({0, 0.3f, -80});
    parts = std::make_unique<RiderParts>(*bike);
    parts->moto->setEnabled(false);  // the test sets the wheelie and the steering
    parts->moto->rb->setKinematic(true);
    chestOrig = parts->chestTarget().localRotation();
    headOrig = parts->headTarget().localRotation();
  }
  // A second one, without targets.
  void addLean() {
    // The raw pointer is taken before the move, which leaves c empty; the bike then keeps the
    // component alive for lean.
    auto c = std::make_shared<RiderCounterSteerLean>();
    lean = c.get();
    bike->attach(std::move(c));
  }
  void steer(bool wheelie, float s) {
    parts->moto->isOnWheelie = wheelie;
    parts->moto->customSteerAxis = s;
  }
};

TEST_F(CounterSteer, OnAWheelieTheChestAndHeadTurnAgainstTheSteeringAndComeBackAfter) {
  lean = bike->getComponent<RiderCounterSteerLean>();
  ASSERT_TRUE(lean && lean->enabled()) << "placed on the bike root with its targets";
  struct Case {
    bool wheelie;
    float steer;
    Vec3 chest, head;  // Euler goals applied over the original rotations
  };
  // Goals scale with the steering and take the opposite yaw: 0.5 gives the chest 0.5 * -45 = -22.5
  // of yaw and 0.5 * 9 = 4.5 of roll. At 0.09 the goal is zero rather than -4.05, so the lean cuts
  // in at 0.1 instead of growing from nothing.
  const Case cases[] = {
      {true, 0.09f, {0, 0, 0}, {0, 0, 0}},               // below the threshold
      {true, 0.1f, {0, -4.5f, 0.9f}, {0, -1.8f, 0.3f}},  // at the threshold exactly
      {true, -1, {0, 45, -9}, {0, 18, -3}},
      {false, -1, {0, 0, 0}, {0, 0, 0}},  // off the wheelie it returns
      {true, 0.5f, {0, -22.5f, 4.5f}, {0, -9, 1.5f}},
  };
  for (const Case& c : cases) {
    steer(c.wheelie, c.steer);
    // At a rate of 8 per second, 0.2 s gives a blend of 1.6, which is held at 1.
    host->world->frame(0.2);  // a long frame: the blend reaches its goal at once
    EXPECT_TRUE(
        nearRot(parts->chestTarget().localRotation(), Quat::euler(c.chest) * chestOrig, 0.01f))
        << "steer " << c.steer;
    EXPECT_TRUE(nearRot(parts->headTarget().localRotation(), Quat::euler(c.head) * headOrig, 0.01f))
        << "steer " << c.steer;
  }
  // At 60 frames per second each frame covers 8/60 of the remaining turn.
  steer(false, 0);
  // The last case left the chest turned; this brings it back to chestOrig, where the slerp below
  // starts.
  host->world->frame(0.2);
  steer(true, -1);
  host->world->frame(1.0 / 60);
  Quat goal = Quat::euler(0, 45, -9) * chestOrig;
  EXPECT_TRUE(
      nearRot(parts->chestTarget().localRotation(), slerp(chestOrig, goal, 8.0f / 60), 0.01f));
}

TEST_F(CounterSteer, WithoutItsTargetsItSaysSoOnceAndStaysOff) {
  // The lean that has its targets goes off first, or it would turn the chest itself and hide what
  // the added one does.
  bike->getComponent<RiderCounterSteerLean>()->setEnabled(false);
  addLean();
  steer(true, -1);
  host->world->runFrames(10);
  EXPECT_EQ(host->world->log().count("RiderCounterSteerLean: arraste os IK targets no inspector."),
            1u);
  EXPECT_FALSE(lean->enabled());
  EXPECT_TRUE(nearRot(parts->chestTarget().localRotation(), chestOrig, 0.01f));
}

TEST(HandController, FingersAreEveryDescendantDepthFirstAfterTheListedOnes) {
  World w;
  GameObject& hand = w.createObject("Hand");
  auto mk = [&](const char* n, GameObject& p) -> GameObject& { return w.createObject(n, &p); };
  GameObject& a = mk("A", hand);
  GameObject& a1 = mk("A1", a);
  GameObject& a2 = mk("A2", a);
  GameObject& a2a = mk("A2a", a2);
  GameObject& b = mk("B", hand);
  auto h = std::make_shared<HandController>();
  // Listed before the attach, which appends the descendants behind it, so A1 appears twice.
  h->fingers = {&a1.transform()};
  HandController& hc = *h;
  hand.attach(std::move(h));
  std::vector<std::string> names;
  for (auto& f : hc.fingers) names.push_back(f->gameObject().name());
  EXPECT_EQ(names, (std::vector<std::string>{"A1", "A", "A1", "A2", "A2a", "B"}));
  // Open, every finger is straight after the frame, twice-listed ones included.
  for (GameObject* g : {&a, &a1, &a2, &a2a, &b}) g->transform().setLocalEulerAngles({0, 0, 50});
  hc.isHandOpen = true;
  w.frame();
  for (GameObject* g : {&a, &a1, &a2, &a2a, &b})
    EXPECT_EQ(g->transform().localRotation(), Quat::identity()) << g->name();
}

TEST_F(CounterSteer, AnOpenHandStraightensTheFingersTheRidingClipCurls) {
  Transform& finger = parts->bone("rig:LeftHandIndex1");
  HandController& hand = *parts->bone("rig:LeftHand").gameObject().getComponent<HandController>();
  // The riding clip has to pose the finger first, otherwise a straight finger would prove nothing.
  host->world->frame();
  ASSERT_GT(angle(finger.localRotation(), Quat::identity()), 30) << "the grip curls it";
  hand.isHandOpen = true;
  host->world->frame();
  EXPECT_EQ(finger.localRotation(), Quat::identity());
  hand.isHandOpen = false;
  // Nothing restores the curl by hand: one frame of the clip is enough once the hand stops
  // overriding it.
  host->world->frame();
  EXPECT_GT(angle(finger.localRotation(), Quat::identity()), 30);
}

// Degrees per second the spinner turns about its own x over one second, after settling.
float settledRate(double frameDelta) {
  WorldOptions o;
  o.frameDelta = frameDelta;
  World w(o);
  GameObject& wheel = w.createObject("Wheel");
  wheel.addComponent<FrontWheel>();
  w.runFor(3);
  float turned = 0;
  // The small margin absorbs rounding in t, so a sum just short of 1 does not add an extra frame.
  for (double t = 0; t < 1 - 1e-9; t += frameDelta) {
    Quat before = wheel.transform().localRotation();
    w.frame();
    // The step in the wheel's own frame, so its axis can be compared with local x. Adding up
    // single steps also keeps full turns that comparing only start and end would lose.
    Quat step = before.inverse() * wheel.transform().localRotation();
    float deg;
    Vec3 axis;
    toAngleAxis(step, deg, axis);
    // Takes the short way round: 350 degrees about +x counts as -10, and 4 degrees about -x as -4.
    if (deg > 180) deg -= 360;
    turned += axis.x < 0 ? -deg : deg;
  }
  return turned;
}

TEST(FrontWheel, SettlesFarBelowItsSpeedAtARateThatDependsOnTheFrameRate) {
  // Both rates are pinned as they are: about -0.07 degrees a frame at 60 frames per second and
  // -0.26 at 30. Making the spinner independent of the frame rate would fail here.
  EXPECT_NEAR(settledRate(1.0 / 60), -4.0f, 0.15f);
  EXPECT_NEAR(settledRate(1.0 / 30), -7.7f, 0.15f);
}

TEST(FrontWheel, TurnsAboutItsOwnAxleUnderATurnedParent) {
  World w;
  GameObject& bike = w.createObject("Bike");
  bike.transform().setRotation(Quat::euler(10, 90, 30));
  GameObject& wheel = w.createObject("Wheel", &bike);
  wheel.transform().setLocalRotation(Quat::euler(0, 40, 20));
  wheel.addComponent<FrontWheel>();
  // World directions at the start. Turning about any other axis would move right(), and a wheel
  // standing still would leave up() unchanged, so the two checks need each other.
  Vec3 axle = wheel.transform().right(), up = wheel.transform().up();
  w.runFor(2);
  EXPECT_GT(dot(wheel.transform().right(), axle), 0.99999f) << "the axle keeps its direction";
  EXPECT_GT(angle(wheel.transform().up(), up), 3) << "and the wheel turns about it";
}

TEST(FrontWheel, AFrameOfNoTimeLeavesItFinite) {
  World w;
  GameObject& wheel = w.createObject("Wheel");
  FrontWheel& f = wheel.addComponent<FrontWheel>();
  // Gets the spinner moving first, so the frame of zero length meets a live velocity; dividing by
  // that frame time would give infinity or NaN.
  w.runFrames(5);
  w.frame(0);
  EXPECT_TRUE(wheel.transform().localRotation().isFinite());
  EXPECT_TRUE(std::isfinite(f.currentVelocity));
}

}  // namespace
}  // namespace motorua::test
