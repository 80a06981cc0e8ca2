// The default bike's tricks on the owner's copy and on another player's copy: the blend
// follows the wheelie angle, the pose takes the limbs and gives them back exactly, and the
// replicated choice is followed by every copy, late joiners and crashes included.

#include <gtest/gtest.h>

#include <cmath>

#include "bike/HandController.h"
#include "platform/anim/Rig.h"
#include "rider/ChangeTrick.h"
#include "rider/MotoStatus.h"
#include "rider/Trick.h"
#include "rider/TricksController.h"
#include "testkit/game/GameKit.h"

namespace motorua::test {
namespace {

class Tricks : public PinnedRiderSession {
 protected:
  void SetUp() override {
    PinnedRiderSession::SetUp();
    // The other copy shows the owner's pose only: its bodies are held, so nothing but the
    // transform sync turns it.
    test::pin(*remoteParts->moto);
  }
  TricksController& owner() { return *bike->getComponent<TricksController>(); }
  TricksController& remote() { return *remoteBike()->getComponent<TricksController>(); }
  Trick& trick(TricksController& c, int i) { return *c.tricks[size_t(i)]; }
  /// The owner's bike pitched nose up by `degrees`; the other copy follows it.
  void pitch(float degrees, int frames = 1) {
    bike->transform().setRotation(Quat::euler(-degrees, 0, 0));
    pump(frames);
  }
  void choose(int index) {
    owner().Active.set(index);
    settle();
  }
  Transform& target(const char* name) {
    return *bike->transform().find(std::string("skin/Rig/Targets/") + name);
  }
};

struct Blend {
  float angle;
  float progress;
};

// Trick 0 blends from 15 to 45 degrees of wheelie, on the owner's copy and, from its own
// wheelie angle, on the other one.
TEST_F(Tricks, TheBlendFollowsTheWheelieAngleBetweenStartAndEndOnEveryCopy) {
  choose(0);
  for (Blend b : {Blend{0, 0}, Blend{10, 0}, Blend{30, 0.5f}, Blend{45, 1}, Blend{60, 1}}) {
    SCOPED_TRACE(b.angle);
    pitch(b.angle, 10);
    EXPECT_NEAR(trick(owner(), 0).progress, b.progress, 0.01f);
    EXPECT_NEAR(trick(remote(), 0).progress, b.progress, 0.01f);
  }
  EXPECT_TRUE(trick(remote(), 0).onTrick);
}

TEST_F(Tricks, AStartEqualToItsEndSnapsThePoseInAtStartInsteadOfDividingByZero) {
  choose(0);
  Trick& t = trick(owner(), 0);
  t.end = t.start;
  pitch(t.start - 1);
  EXPECT_EQ(t.progress, 0);
  pitch(t.start);
  EXPECT_EQ(t.progress, 1);
  EXPECT_TRUE(t.onTrick);
  for (Limb& l : t.limbs) EXPECT_EQ(l.tIk->weight(), 1) << "a number, not NaN";
}

// Trick 2 blends in at 3 per second once the angle reaches 25 degrees and out below it.
TEST_F(Tricks, AfterItsStartAngleTheBlendTakesAThirdOfASecondInAndOut) {
  choose(2);
  Trick& t = trick(owner(), 2);
  pitch(24, 10);
  EXPECT_EQ(t.progress, 0);
  pitch(25.5f, 10);  // reached: from the first frame there
  EXPECT_NEAR(t.progress, 0.5f, 0.01f);
  pitch(40, 10);
  EXPECT_EQ(t.progress, 1);
  pitch(20, 5);
  EXPECT_NEAR(t.progress, 0.75f, 0.01f);
  pitch(20, 15);
  EXPECT_EQ(t.progress, 0);
  EXPECT_FALSE(t.onTrick);
}

TEST_F(Tricks, APoseTakesTheLimbsToItsMarkersAndGivesThemBackExactly) {
  choose(0);
  Trick& t = trick(owner(), 0);
  Transform& hand = target("LeftHandTarget");
  Transform* parent = hand.parent();
  Vec3 at = hand.localPosition();
  Quat turned = hand.localRotation();
  Limb& limb = t.limbs[0];
  pitch(30);
  ASSERT_TRUE(t.onTrick);
  EXPECT_EQ(hand.parent(), limb.parent.get());
  EXPECT_TRUE(near(hand.position(), limb.moveTo->transform().position(), 1e-4f));
  EXPECT_NEAR(limb.tIk->weight(), t.progress, 1e-6f);
  EXPECT_TRUE(limb.hand->isHandOpen);
  EXPECT_TRUE(t.mAnim->disable) << "the riding animation lets go of the feet";
  EXPECT_FALSE(t.mIK->enabled()) << "and the procedural pose of the body";
  pitch(0);
  EXPECT_FALSE(t.onTrick);
  EXPECT_EQ(hand.parent(), parent);
  EXPECT_TRUE(near(hand.localPosition(), at, 1e-5f));
  EXPECT_LT(rotationDifferenceDeg(hand.localRotation(), turned), 0.01);
  EXPECT_EQ(limb.tIk->weight(), 1);
  EXPECT_FALSE(limb.hand->isHandOpen);
  EXPECT_FALSE(t.mAnim->disable);
  EXPECT_TRUE(t.mIK->enabled());
}

// Trick 2 puts the left foot down on the ground (the test track's is at y = 0), bounces the
// right hand and swings the left one.
TEST_F(Tricks, AGroundedFootStaysOnTheGroundAndMarkersSwingAndBounceWhilePosing) {
  choose(2);
  Trick& t = trick(owner(), 2);
  Transform& foot = target("LeftFootPeg");
  pitch(30, 30);
  ASSERT_TRUE(t.onTrick);
  EXPECT_LT(t.limbs[0].moveTo->transform().position().y, -0.2f) << "its marker is below ground";
  EXPECT_NEAR(foot.position().y, 0.05f, 0.03f) << "the foot is on it, 5 cm up";
  const float time = float(host->world->time());
  for (const ProceduralLimbAnim& p : t.proceduralAnims) {
    SCOPED_TRACE(p.tipo);
    float s = std::sin(p.offset + p.frequencia * time);
    float v = p.tipo == "pulo" ? p.intensidade * std::fabs(s) : p.intensidade * s;
    Vec3 want = t.origMoveToPos[size_t(p.limbIndex)] + p.eixo * v;
    EXPECT_TRUE(
        near(t.limbs[size_t(p.limbIndex)].moveTo->transform().localPosition(), want, 1e-4f));
  }
  // An entry pointing past the limbs is skipped.
  t.proceduralAnims.push_back({7, "pulo", 1, 1, {0, 1, 0}, 0});
  pump(1);
  // Once the pose ends the markers are back where they were made.
  pitch(0, 30);
  for (size_t i = 0; i < t.limbs.size(); ++i)
    EXPECT_TRUE(near(t.limbs[i].moveTo->transform().localPosition(), t.origMoveToPos[i], 1e-6f));
}

TEST_F(Tricks, AHandsFreeTrickTurnsTheHandlebarByItsBlendAndStopsTheWheelieSwing) {
  choose(1);
  Trick& t = trick(owner(), 1);
  MotoController& m = *ownerParts->moto;
  EXPECT_TRUE(m.Trick1->activeInHierarchy()) << "the bike's swing-off object is this trick";
  pitch(20);
  ASSERT_TRUE(t.onTrick);
  EXPECT_TRUE(m.disableHandles);
  Quat want = Quat::angleAxis(t.progress * t.handleRotationWhenDisabled, m.steering.RotationAxis);
  EXPECT_LT(rotationDifferenceDeg(m.motoGeometry.handles->transform().localRotation(), want), 0.01);
  pitch(0);
  EXPECT_FALSE(m.disableHandles);
}

TEST_F(Tricks, SwitchingTricksStopsTheOldOneAndLetsTheNewOnePoseOnlyWhenItsBlendRises) {
  Transform& left = target("LeftHandTarget");
  choose(0);
  pitch(30);
  ASSERT_TRUE(trick(owner(), 0).onTrick);
  owner().Active.set(1);  // the owner's copy follows at once
  EXPECT_FALSE(trick(owner(), 0).onTrick);
  EXPECT_EQ(left.parent(), trick(owner(), 0).limbs[0].firstParent.get()) << "given back";
  EXPECT_FALSE(trick(owner(), 1).onTrick) << "started and stopped at once";
  settle();
  for (TricksController* c : {&owner(), &remote()}) {
    EXPECT_FALSE(trick(*c, 0).gameObject().activeSelf());
    EXPECT_TRUE(trick(*c, 1).gameObject().activeSelf());
    EXPECT_FALSE(trick(*c, 0).onTrick);
  }
  EXPECT_TRUE(trick(owner(), 1).onTrick) << "the new one poses once its own blend rises";
  EXPECT_EQ(left.parent(), trick(owner(), 1).limbs[0].parent.get());
}

TEST_F(Tricks, AnIndexTheBikeHasNoTrickForIsTakenAsNoneOnEveryCopy) {
  choose(0);
  for (int bad : {7, -5, 3}) {
    SCOPED_TRACE(bad);
    choose(bad);  // written straight to the variable, as a faulty peer could
    for (TricksController* c : {&owner(), &remote()})
      for (auto& t : c->tricks) EXPECT_FALSE(t->gameObject().activeSelf());
    choose(1);
    EXPECT_TRUE(trick(remote(), 1).gameObject().activeSelf()) << "later choices still work";
  }
  EXPECT_TRUE(client->world->log().contains("no trick 7", LogLevel::Warning));
}

TEST_F(Tricks, TheSelectorChoosesOnTheLocalBikeOnlyAmongItsTricks) {
  auto& selector = host->world->createObject("TrickHud").addComponent<ChangeTrick>();
  selector.SelectTrick(2);
  settle();
  EXPECT_EQ(remote().Active.value(), 2);
  EXPECT_TRUE(trick(remote(), 2).gameObject().activeSelf());
  selector.SelectTrick(3);
  settle();
  EXPECT_EQ(owner().Active.value(), 2) << "no trick 3 on this bike";
  selector.SelectTrick(-1);
  settle();
  EXPECT_FALSE(trick(remote(), 2).gameObject().activeSelf());
}

TEST_F(Tricks, ACrashEndsTheTrickOnEveryCopyAndALateJoinerSeesTheCurrentOne) {
  choose(2);
  GameDevice& late = session.addClient();
  ASSERT_TRUE(pumpUntil([&] { return late.copyOf(*bike) != nullptr; }));
  settle();
  auto& lateTricks = *late.copyOf(*bike)->getComponent<TricksController>();
  EXPECT_EQ(lateTricks.Active.value(), 2);
  EXPECT_TRUE(lateTricks.tricks[2]->gameObject().activeSelf());
  EXPECT_FALSE(lateTricks.tricks[0]->gameObject().activeSelf());

  Transform& foot = target("LeftFootPeg");
  pitch(30, 30);
  Trick& t = trick(owner(), 2);
  ASSERT_TRUE(t.onTrick);
  ownerParts->status->dislodged.set(true);
  settle();
  for (TricksController* c : {&owner(), &remote(), &lateTricks}) {
    EXPECT_EQ(c->Active.value(), -1);
    EXPECT_FALSE(c->tricks[2]->gameObject().activeSelf());
  }
  EXPECT_FALSE(t.onTrick);
  EXPECT_EQ(foot.parent(), t.limbs[0].firstParent.get()) << "the foot is back on the peg";
  EXPECT_TRUE(near(foot.localPosition(), t.limbs[0].firstPosition, 1e-5f));
}

}  // namespace
}  // namespace motorua::test
