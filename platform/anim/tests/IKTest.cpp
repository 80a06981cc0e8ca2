/*
 * Checks the rig constraints by placing targets and sources, running a frame and measuring where
 * the driven bones ended up in world space. One fixture builds a two-bone arm for the inverse
 * kinematics tests, the other a single driven bone with two sources for multi-parent and
 * multi-aim. In both, a RigBuilder sits on the rider, a Rig on its child, and the constraint below
 * that. A rule that returns throughout is that the rig blends from the animated pose, not from its
 * own last output, so many tests run extra frames and expect no drift. The remaining tests cover
 * weight clamping and loading from content.
 */
#include <cmath>
#include <limits>

#include "platform/anim/AnimSystem.h"
#include "platform/anim/Rig.h"
#include "platform/anim/tests/AnimTest.h"
#include "platform/core/Content.h"

namespace motorua {
namespace {

using test::bone;
using test::near;
using test::nearRot;

// A rider object with a rig builder, a rig child, and an arm of two unit-length bones along +x
// (upper, lower, hand), placed off the origin and turned so local and world differ.
struct ArmFixture : ::testing::Test {
  // gtest builds a new fixture for each test, so the world and poses start afresh. The pointers
  // below refer to objects in this world.
  World w;
  GameObject* rider = nullptr;
  GameObject* rig = nullptr;
  Transform* upper = nullptr;
  Transform* lower = nullptr;
  Transform* hand = nullptr;
  Transform* target = nullptr;
  Transform* hint = nullptr;
  TwoBoneIKConstraint* ik = nullptr;

  void SetUp() override {
    rider = &w.createObject("Rider");
    // The upper bone sits at the rider's origin, so the arm's root is at {0.5, 0.2, -0.3} in the
    // world. Its reach is 2 from there, the sum of the two bone lengths.
    rider->transform().setPositionAndRotation({0.5f, 0.2f, -0.3f}, Quat::euler(0, 20, 0));
    rider->addComponent<RigBuilder>();
    upper = &bone(w, "Upper", rider, {0, 0, 0});
    lower = &bone(w, "Lower", &upper->gameObject(), {1, 0, 0});
    hand = &bone(w, "Hand", &lower->gameObject(), {1, 0, 0});
    rig = &w.createObject("Rig", rider);
    rig->addComponent<Rig>();
    ik = &w.createObject("ArmIK", rig).addComponent<TwoBoneIKConstraint>();
    // Target and hint have no parent, so the positions the tests give them are world positions.
    // Both start at the origin until a test moves them.
    target = &w.createObject("Target").transform();
    hint = &w.createObject("Hint").transform();
    ik->data.root = upper;
    ik->data.mid = lower;
    ik->data.tip = hand;
    ik->data.target = target;
    ik->data.hint = hint;
  }
  // Mid bone's offset from the root-target line, in the plane across that line.
  Vec3 bendSide(Vec3 toward) const {
    // The root's position is read after the frame, as it moves with the rider. The target must not
    // lie on the root, or the line has no direction; for a fully straight arm the result is close
    // to zero and its direction means nothing.
    Vec3 a = upper->position();
    Vec3 n = (toward - a).normalized();
    return projectOnPlane(lower->position() - a, n);
  }
};

struct ReachCase {
  const char* name;
  Vec3 target;
  Vec3 hint;
  float startBend;  // degrees about the lower bone's z
};

// The targets lie between about 0.24 and 1.7 from the root, inside the reach of 2, so the tip has
// to land on them exactly. A start bend of 0 gives a straight arm with no bend plane of its own,
// and the plane must then come from the hint.
TEST_F(ArmFixture, TipReachesReachableTargetsBentTowardTheHint) {
  const ReachCase cases[] = {
      {"in plane, bent start", {1.6f, 1.0f, -0.2f}, {1, 2, 0}, 30},
      {"straight start", {1.4f, -0.9f, 0.6f}, {0.5f, 0, 2}, 0},
      {"behind the root", {-0.4f, 0.9f, -0.6f}, {0, 2, 0}, 45},
      {"close to the root", {0.7f, 0.3f, -0.2f}, {0.5f, 2, 0}, 20},
      {"out of plane", {1.0f, 0.6f, 1.1f}, {2, -1, 0}, 10},
  };
  for (const ReachCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Only the lower bone is posed again for a case. The upper one still holds what the last solve
    // wrote.
    lower->setLocalRotation(Quat::angleAxis(c.startBend, Vec3::forward()));
    target->setPosition(c.target);
    hint->setPosition(c.hint);
    w.frame();
    EXPECT_TRUE(near(hand->position(), c.target, 1e-3f));
    // The solver may only turn bones; the upper one must keep its length of 1.
    EXPECT_NEAR(distance(upper->position(), lower->position()), 1, 1e-4);
    Vec3 side = bendSide(c.target);
    Vec3 hintSide = projectOnPlane(c.hint - upper->position(), (c.target - upper->position()));
    // Only directions are compared: the elbow has to leave the root-target line on the side where
    // the hint lies, whatever the hint's distance.
    EXPECT_LT(angle(side, hintSide), 1.0f);
  }
}

TEST_F(ArmFixture, TheHintAloneChoosesTheBendPlane) {
  // The goal is about 1.04 from the root. With two unit bones the elbow then stands sqrt(1 - 1.09
  // / 4), about 0.85, off the line, far enough for its direction to be measured well.
  const Vec3 goal{1.5f, 0.5f, -0.3f};
  target->setPosition(goal);
  const Vec3 hints[] = {{1, 3, 0}, {1, -3, 0}, {1, 0, 3}, {1, 0, -3}};
  for (Vec3 h : hints) {
    hint->setPosition(h);
    w.frame();
    EXPECT_TRUE(near(hand->position(), goal, 1e-3f));
    Vec3 hintSide = projectOnPlane(h - upper->position(), goal - upper->position());
    EXPECT_LT(angle(bendSide(goal), hintSide), 1.0f) << "hint " << h.x << " " << h.y << " " << h.z;
  }
}

TEST_F(ArmFixture, WithoutAHintTheTipStillReaches) {
  ik->data.hint = nullptr;
  // With no hint, the arm's own bend of 25 degrees is what gives a bend plane. Only the tip is
  // checked, not the side the elbow takes.
  lower->setLocalRotation(Quat::angleAxis(25, Vec3::forward()));
  target->setPosition({1.2f, 1.1f, 0.4f});
  w.frame();
  EXPECT_TRUE(near(hand->position(), {1.2f, 1.1f, 0.4f}, 1e-3f));
}

TEST_F(ArmFixture, AnUnreachableTargetStraightensTheArmTowardIt) {
  // The distances from the root are about 3.9, 5.7 and 4.9, all beyond the reach of 2. The arm
  // starts bent by 40 degrees, so it has to be straightened as well as turned.
  const Vec3 far[] = {{4, 2, 0}, {0.5f, 0.2f, -6}, {-3, -3, 1}};
  for (Vec3 t : far) {
    lower->setLocalRotation(Quat::angleAxis(40, Vec3::forward()));
    target->setPosition(t);
    w.frame();
    Vec3 a = upper->position();
    EXPECT_LT(angle(hand->position() - a, t - a), 0.2f);
    EXPECT_NEAR(distance(hand->position(), a), 2, 1e-2);
  }
}

TEST_F(ArmFixture, WeightBlendsFromTheAnimatedPoseAndDoesNotCreepOverFrames) {
  lower->setLocalRotation(Quat::angleAxis(30, Vec3::forward()));
  const Vec3 goal{1.0f, 1.2f, 0.2f};
  target->setPosition(goal);
  hint->setPosition({1, 3, 0});
  // Read before the first frame, while the rig has written nothing: this is the pose that weight 0
  // must give back.
  Vec3 animated = hand->position();

  ik->setWeight(0);
  w.frame();
  EXPECT_TRUE(near(hand->position(), animated, 1e-5f)) << "weight 0 leaves the pose";

  ik->setWeight(0.5f);
  w.frame();
  Vec3 half = hand->position();
  // Half weight is only bounded, not pinned to a point: the hand must come nearer by more than 0.1
  // and still be more than 0.1 away.
  float d0 = distance(animated, goal), dHalf = distance(half, goal);
  EXPECT_LT(dHalf, d0 - 0.1f);
  EXPECT_GT(dHalf, 0.1f);
  // Nothing poses the bones again between these frames. If each one blended from the last result,
  // the gap would roughly halve every time, to about 1/64 after six frames.
  w.runFrames(5);
  EXPECT_TRUE(near(hand->position(), half, 1e-4f)) << "the blend must not build up";

  ik->setWeight(1);
  w.frame();
  EXPECT_TRUE(near(hand->position(), goal, 1e-3f));

  // The last frame wrote the full solve into the bones, so weight 0 has to bring back the pose
  // from before the rig and not just stop writing.
  ik->setWeight(0);
  w.frame();
  EXPECT_TRUE(near(hand->position(), animated, 1e-4f)) << "back to the animated pose";
}

TEST_F(ArmFixture, ABoneWrittenBetweenFramesIsSolvedFromItsNewPose) {
  target->setPosition({1.0f, 1.2f, 0.2f});
  hint->setPosition({1, 3, 0});
  ik->setWeight(0.5f);
  w.frame();
  // Frame code (or an animator) poses the upper arm anew; the bones below it were left as the
  // rig wrote them, so they go back to their own pose.
  upper->setLocalRotation(Quat::euler(0, 0, -50));
  // Weight 0 shows the pose the solve starts from. The upper arm must keep the rotation just
  // written and not be put back to the older one.
  ik->setWeight(0);
  w.frame();
  EXPECT_TRUE(nearRot(upper->localRotation(), Quat::euler(0, 0, -50), 0.2f));
  // Lower and hand return to unrotated offsets of {1, 0, 0} each, so the arm is straight and the
  // hand lies {2, 0, 0} from the root in the upper bone's space. A lower bone left bent would
  // bring it nearer.
  EXPECT_TRUE(near(hand->position(), upper->position() + upper->rotation() * Vec3{2, 0, 0}, 1e-4f));
}

TEST_F(ArmFixture, BonesNamedAfterTheRigBoundAreKeptFromCreepingToo) {
  ik->data = {};
  w.frame();  // the rig binds with a constraint that names no bones yet
  ik->data.root = upper;
  ik->data.mid = lower;
  ik->data.tip = hand;
  ik->data.target = target;
  ik->data.hint = hint;
  target->setPosition({1.0f, 1.2f, 0.2f});
  hint->setPosition({1, 3, 0});
  // The bones have been named but no frame has solved them yet, so this is still the animated
  // position.
  Vec3 animated = hand->position();
  ik->setWeight(0.5f);
  w.frame();
  Vec3 half = hand->position();
  // The constraint must really have moved the hand. A rig that ignored bones named late would also
  // pass the check for drift below.
  EXPECT_FALSE(near(half, animated, 0.1f));
  w.runFrames(4);
  EXPECT_TRUE(near(hand->position(), half, 1e-4f));
}

TEST_F(ArmFixture, TargetWeightsControlTipPositionAndRotation) {
  lower->setLocalRotation(Quat::angleAxis(30, Vec3::forward()));
  Quat handLocal = Quat::euler(10, 0, 0);
  hand->setLocalRotation(handLocal);
  target->setPositionAndRotation({1.0f, 1.0f, 0.5f}, Quat::euler(0, 70, 40));
  hint->setPosition({1, 3, 0});

  ik->data.targetRotationWeight = 1;
  w.frame();
  // At full rotation weight the hand takes the target's rotation in the world, whatever the arm
  // above it does.
  EXPECT_TRUE(nearRot(hand->rotation(), target->rotation(), 0.5f));

  ik->data.targetRotationWeight = 0;
  w.frame();
  // At 0 the hand keeps its local rotation, so in the world it still turns with the lower arm. The
  // rotation copied on the frame before must be gone, though nothing posed the hand again.
  EXPECT_TRUE(nearRot(hand->localRotation(), handLocal, 0.5f));
  EXPECT_TRUE(near(hand->position(), target->position(), 1e-3f));

  Vec3 animated;
  // The bones still hold solved rotations, so a frame at weight 0 is needed before the animated
  // position can be read.
  ik->setWeight(0);
  w.frame();
  animated = hand->position();
  ik->setWeight(1);
  // Constraint weight is 1, but both target weights are now 0, so the tip has nothing to follow
  // and stays where the animation put it.
  ik->data.targetPositionWeight = 0;
  w.frame();
  EXPECT_TRUE(near(hand->position(), animated, 1e-3f));
}

TEST_F(ArmFixture, ATargetReparentedAtRunTimeIsFollowed) {
  hint->setPosition({1, 3, 0});
  GameObject& grip = w.createObject("Grip");
  grip.transform().setPosition({1.0f, 0.8f, 0.0f});
  // With false the target keeps its local position, which is still zero, and so lands on the grip
  // at {1, 0.8, 0}.
  target->setParent(&grip.transform(), false);
  w.frame();
  EXPECT_TRUE(near(hand->position(), {1.0f, 0.8f, 0.0f}, 1e-3f));

  GameObject& peg = w.createObject("Peg");
  peg.transform().setPositionAndRotation({0.6f, -1.0f, 0.4f}, Quat::euler(0, 90, 0));
  target->setParent(&peg.transform(), false);  // keeps its local offset, so it moves
  w.frame();
  EXPECT_TRUE(near(hand->position(), target->position(), 1e-3f));
  // The hand must have left the old place; a parent remembered from the first frame would keep it
  // there.
  EXPECT_FALSE(near(hand->position(), {1.0f, 0.8f, 0.0f}, 0.1f));

  // Only the parent moves here and the target itself is not written, so its world position has to
  // be read anew on each frame.
  peg.transform().setPosition({0.8f, -0.6f, 0.9f});
  w.frame();
  EXPECT_TRUE(near(hand->position(), target->position(), 1e-3f));
}

TEST_F(ArmFixture, RigWeightScalesItsConstraintsAndDisabledPartsDoNothing) {
  target->setPosition({1.0f, 1.2f, 0.2f});
  hint->setPosition({1, 3, 0});
  Vec3 animated = hand->position();
  // Rig weight multiplies the constraint's own: 0 here cancels a constraint that is still at 1.
  rig->getComponent<Rig>()->setWeight(0);
  w.frame();
  EXPECT_TRUE(near(hand->position(), animated, 1e-5f));

  rig->getComponent<Rig>()->setWeight(1);
  ik->setEnabled(false);
  w.frame();
  EXPECT_TRUE(near(hand->position(), animated, 1e-5f));

  // The constraint is switched on again first, so that the disabled builder alone has to account
  // for the arm staying put.
  ik->setEnabled(true);
  rider->getComponent<RigBuilder>()->setEnabled(false);
  w.frame();
  EXPECT_TRUE(near(hand->position(), animated, 1e-5f));
}

TEST(IKWeights, ClampToZeroToOneOnWrite) {
  World w;
  GameObject& g = w.createObject("G");
  // The three kinds share setWeight and weight through their base, and the Rig, which is no
  // constraint, is checked on its own. No frame runs; only the stored value is read.
  RigConstraint* constraints[] = {&g.addComponent<TwoBoneIKConstraint>(),
                                  &g.addComponent<MultiParentConstraint>(),
                                  &g.addComponent<MultiAimConstraint>()};
  Rig& rig = g.addComponent<Rig>();
  // NaN has its own row because it compares false with everything: a plain min and max clamp can
  // let it through, and it has to become 0. The expected values are exact in float, so they are
  // compared with EXPECT_EQ.
  const struct {
    float in, out;
  } cases[] = {{-0.5f, 0},
               {0, 0},
               {0.25f, 0.25f},
               {1, 1},
               {1.5f, 1},
               {12, 1},
               {std::numeric_limits<float>::quiet_NaN(), 0}};
  for (auto c : cases) {
    for (RigConstraint* k : constraints) {
      k->setWeight(c.in);
      EXPECT_EQ(k->weight(), c.out) << c.in;
    }
    rig.setWeight(c.in);
    EXPECT_EQ(rig.weight(), c.out) << c.in;
  }
}

TEST(IKContent, ConstraintsLoadFromContentWithWeightsClamped) {
  World w;
  registerAnimTypes(w.types());
  // The bone and source paths start below the rider, not at the object that holds the constraint:
  // ArmIK names its own child as "Rig/ArmIK/Target". The weights 3 and -2 lie outside the range on
  // purpose of the clamp checks below.
  auto loaded = w.content().instantiateText(R"({"name": "Rider",
    "components": [{"type": "RigBuilder"}],
    "children": [
      {"name": "Upper", "children": [{"name": "Lower", "position": [1, 0, 0],
        "children": [{"name": "Hand", "position": [1, 0, 0]}]}]},
      {"name": "Head", "position": [0, 1, 0]},
      {"name": "Hips", "position": [0, -1, 0]},
      {"name": "Rig", "components": [{"type": "Rig", "weight": 1}], "children": [
        {"name": "ArmIK", "components": [{"type": "TwoBoneIKConstraint", "weight": 3,
          "root": "Upper", "mid": "Upper/Lower", "tip": "Upper/Lower/Hand",
          "target": "Rig/ArmIK/Target", "hintWeight": 0}],
          "children": [{"name": "Target", "position": [1.2, 1.0, 0]}]},
        {"name": "HeadIK", "components": [{"type": "MultiAimConstraint", "weight": -2,
          "constrainedObject": "Head", "aimAxis": [0, 0, 1],
          "sources": [{"transform": "Rig/HeadIK/Look", "weight": 1}]}],
          "children": [{"name": "Look", "position": [3, 1, 0]}]},
        {"name": "HipIK", "components": [{"type": "MultiParentConstraint", "weight": 0.5,
          "constrainedObject": "Hips",
          "sources": [{"transform": "Rig/HipIK/Seat", "weight": 1}]}],
          "children": [{"name": "Seat", "position": [0, -1, 2]}]}]}]})",
                                            "rider.json", nullptr);
  ASSERT_TRUE(loaded.ok()) << loaded.error().front().describe();
  const auto& made = loaded.value();
  ASSERT_EQ(made.size(), 1u);
  GameObject& rider = *made[0];
  auto* arm = rider.transform().find("Rig/ArmIK")->gameObject().getComponent<TwoBoneIKConstraint>();
  auto* head =
      rider.transform().find("Rig/HeadIK")->gameObject().getComponent<MultiAimConstraint>();
  auto* hip =
      rider.transform().find("Rig/HipIK")->gameObject().getComponent<MultiParentConstraint>();
  ASSERT_TRUE(arm && head && hip);
  // Loading clamps as setWeight does: 3 becomes 1, -2 becomes 0, and 0.5 is kept.
  EXPECT_EQ(arm->weight(), 1);
  EXPECT_EQ(head->weight(), 0);
  EXPECT_EQ(hip->weight(), 0.5f);
  ASSERT_EQ(hip->data.sources.size(), 1u);
  w.frame();
  EXPECT_TRUE(near(rider.transform().find("Upper/Lower/Hand")->position(), {1.2f, 1.0f, 0}, 1e-3f));
  // Hips rest at {0, -1, 0} and Seat is at {0, -1, 2}, so half weight puts them at z = 1.
  EXPECT_TRUE(near(rider.transform().find("Hips")->position(), {0, -1, 1}, 1e-4f));
  // Look lies off to the side, but the clamped weight of 0 must leave the head unturned.
  EXPECT_TRUE(nearRot(rider.transform().find("Head")->rotation(), Quat::identity(), 0.01f));
}

// ---- multi-parent ------------------------------------------------------------------------------

struct SourcesFixture : ::testing::Test {
  World w;
  GameObject* rider = nullptr;
  Transform* driven = nullptr;
  Transform* a = nullptr;
  Transform* b = nullptr;
  Vec3 startPos;
  Quat startRot;
  void SetUp() override {
    rider = &w.createObject("Rider");
    // The rider is moved, turned and scaled by 2, so a solver that mixed up local and world space
    // would miss. The driven bone's local height of 0.5, for one, is a world height of 1.
    rider->transform().setPositionAndRotation({0, 0, 3}, Quat::euler(0, 30, 0));
    rider->transform().setLocalScale({2, 2, 2});
    rider->addComponent<RigBuilder>();
    driven = &bone(w, "Driven", rider, {0.2f, 0.5f, 0.1f}, Quat::euler(10, 0, 0));
    w.createObject("Rig", rider).addComponent<Rig>();
    a = &w.createObject("A").transform();
    b = &w.createObject("B").transform();
    a->setPositionAndRotation({1, 0, 0}, Quat::euler(0, 90, 0));
    b->setPositionAndRotation({0, 2, 0}, Quat::identity());
    // Taken in world space before any frame, these are the pose that partial weights blend from.
    startPos = driven->position();
    startRot = driven->rotation();
  }
  // Makes a new object under the rig; the test adds the constraint it needs, so both kinds share
  // this setup.
  GameObject& constraintObject() { return w.createObject("IK", rider->findChild("Rig")); }
};

TEST_F(SourcesFixture, MultiParentFollowsItsWeightedSources) {
  auto& mp = constraintObject().addComponent<MultiParentConstraint>();
  mp.data.constrainedObject = driven;
  mp.data.sources = {{a, 1}, {b, 1}};
  struct Case {
    const char* name;
    float wa, wb, weight;
    Vec3 pos;
    Quat rot;
  };
  // Source weights are divided by their sum: 1 and 1 give the mean {0.5, 1, 0}, not the sum {1, 2,
  // 0}. Weights of 0.25 and 0.75 take a quarter of a's x and of its 90 degree yaw, which makes
  // 22.5. The constraint's weight then blends from the start pose toward that result.
  const Case cases[] = {
      {"first source only", 1, 0, 1, {1, 0, 0}, Quat::euler(0, 90, 0)},
      {"second source only", 0, 1, 1, {0, 2, 0}, Quat::identity()},
      {"both alike", 1, 1, 1, {0.5f, 1, 0}, Quat::euler(0, 45, 0)},
      {"one quarter, three quarters", 0.25f, 0.75f, 1, {0.25f, 1.5f, 0}, Quat::euler(0, 22.5f, 0)},
      {"half weight", 1, 1, 0.5f, lerp(startPos, {0.5f, 1, 0}, 0.5f),
       slerp(startRot, Quat::euler(0, 45, 0), 0.5f)},
      {"zero weight", 1, 1, 0, startPos, startRot},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    mp.data.sources[0].weight = c.wa;
    mp.data.sources[1].weight = c.wb;
    mp.setWeight(c.weight);
    w.frame();
    EXPECT_TRUE(near(driven->position(), c.pos, 1e-4f));
    // Ways of blending rotations differ slightly: a normalized linear blend gives about 21.6
    // degrees where the table has 22.5, and the bound of 1.5 allows for that.
    EXPECT_TRUE(nearRot(driven->rotation(), c.rot, 1.5f));
  }
  // A source moved or reparented at run time is followed.
  mp.setWeight(1);
  // With b at 0, a alone should decide the pose.
  mp.data.sources[1].weight = 0;
  GameObject& holder = w.createObject("Holder");
  holder.transform().setPosition({-2, 1, 1});
  // With true, a keeps its world position of {1, 0, 0}, so its local offset becomes {3, -1, -1}.
  // Moving the holder to {-1, 1, 1} then carries it to {2, 0, 0}.
  a->setParent(&holder.transform(), true);
  holder.transform().setPosition({-1, 1, 1});
  w.frame();
  EXPECT_TRUE(near(driven->position(), a->position(), 1e-4f));
  EXPECT_TRUE(nearRot(driven->rotation(), a->rotation(), 0.2f));
}

// ---- multi-aim ---------------------------------------------------------------------------------

TEST_F(SourcesFixture, MultiAimTurnsItsAimAxisTowardTheWeightedTarget) {
  auto& aim = constraintObject().addComponent<MultiAimConstraint>();
  aim.data.constrainedObject = driven;
  a->setPosition({3, 1, 6});
  b->setPosition({-2, 2, 5});
  struct Case {
    const char* name;
    Vec3 axis;
    float wa, wb;
  };
  const Case cases[] = {
      {"forward at a", {0, 0, 1}, 1, 0},
      {"right at b", {1, 0, 0}, 0, 1},
      {"down at the mean", {0, -1, 0}, 1, 1},
      {"forward, weighted", {0, 0, 1}, 0.2f, 0.6f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    aim.data.aimAxis = c.axis;
    aim.data.sources = {{a, c.wa}, {b, c.wb}};
    w.frame();
    // The goal is the weighted mean of the sources. For 0.2 and 0.6 it is {-0.6, 1.4, 4.2} / 0.8,
    // or {-0.75, 1.75, 5.25}.
    Vec3 goal = (a->position() * c.wa + b->position() * c.wb) / (c.wa + c.wb);
    // The chosen axis, carried into the world, must point at the goal. Roll about that axis is not
    // checked.
    EXPECT_LT(angle(driven->rotation() * c.axis, goal - driven->position()), 0.2f);
    EXPECT_TRUE(near(driven->position(), startPos, 1e-5f)) << "aiming never moves the bone";
  }
}

TEST_F(SourcesFixture, MultiAimHalfWeightTurnsHalfway) {
  auto& aim = constraintObject().addComponent<MultiAimConstraint>();
  aim.data.constrainedObject = driven;
  aim.data.sources = {{a, 1}};
  a->setPosition({3, 1, 6});
  // The angle still to be turned, taken from the start pose. Full weight would bring it to 0, so
  // half weight has to leave half of it.
  float before = angle(startRot * Vec3::forward(), a->position() - startPos);
  aim.setWeight(0.5f);
  w.frame();
  float after = angle(driven->rotation() * Vec3::forward(), a->position() - startPos);
  EXPECT_NEAR(after, before / 2, 0.2f);
  // The angle must stay at half. If each frame started from the last result, it would halve again
  // every time and be a sixteenth after four frames.
  w.runFrames(3);
  EXPECT_NEAR(angle(driven->rotation() * Vec3::forward(), a->position() - startPos), before / 2,
              0.2f);
}

}  // namespace
}  // namespace motorua
