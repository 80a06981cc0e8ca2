// The rider's procedural pose: the same lean values pose the owner's copy and a remote copy,
// each with its own factors; constraint weights by speed; what the owner publishes and when.

#include <cmath>

#include "platform/anim/tests/AnimTest.h"
#include "testkit/game/GameKit.h"

namespace motorua::test {
namespace {

// Poses the rider from values written on the owner's handler, then compares rotations, target
// positions, constraint weights and published values with numbers worked out by hand. Data flows
// one way, from the host's copy to the client's, so tests that read the remote copy let both
// worlds run with settle() or pump() first. Tests about the order or size of one step run a single
// host frame and look at the owner alone. The last test uses a bare World, with a handler that
// finds none of its parts.
struct RiderPose : PinnedRiderSession {
  MotoProceduralIKHandler& ik() { return *ownerParts->ik; }
  // Writes the owner's lean values, lets them reach the client, and poses one more frame.
  void lean(bool wheelie, float forward, float side, float leanInput) {
    ik().isOnWheelie.set(wheelie);
    ik().leanFowardAngle.set(forward);
    ik().leanSidewaysAngle.set(side);
    ownerParts->moto->customLeanAxis.set(leanInput);
    settle();
  }
};

// The chest target's swing about the rider's forward axis, on a wheelie (no pitch), degrees.
float swing(const RiderParts& p) {
  // Positive towards -x, matching a positive turn about z: a target straight up swung by 30
  // degrees has x = -0.5 and y = 0.87, which reads back as 30.
  Vec3 c = p.chestTarget().localPosition();
  return std::atan2(-c.x, c.y) * kRadToDeg;
}

TEST_F(RiderPose, OwnerAndRemoteCopyPoseFromTheSameLeanValuesWithTheirOwnFactors) {
  const float rest = ik().rotationOffset.x;
  const Vec3 offset = ik().chestOffset;
  struct Case {
    bool wheelie;
    float forward, side, lean;
    float pitch;                    // the rider's, both copies
    float ownerSwing, remoteSwing;  // chest target about the forward axis (wheelie only)
  };
  // Case one pitches 20 * 1.5 = 30. In case three the rider rolls 30 / 3 = 10 on both copies,
  // while the chest swings 30 * 1.1 = 33 on the owner's and 30 on the remote one. The last case
  // adds lean input, which changes the target's distance but not its swing angle.
  const Case cases[] = {
      {true, 20, 0, 0, 30, 0, 0},     // on a wheelie the forward lean counts 1.5 times
      {false, 20, 0, 0, rest, 0, 0},  // off a wheelie the rest pitch, whatever the lean
      {true, 0, 30, 0, 0, 33, 30},    // the owner swings the chest 1.1 times further
      {true, 0, -30, 0.5f, 0, -33, -30},
  };
  for (const Case& c : cases) {
    lean(c.wheelie, c.forward, c.side, c.lean);
    for (RiderParts* p : {ownerParts.get(), remoteParts.get()}) {
      bool isOwner = p == ownerParts.get();
      SCOPED_TRACE(std::string(isOwner ? "owner" : "remote") + " side " + std::to_string(c.side));
      EXPECT_TRUE(nearRot(p->rider().transform().localRotation(),
                          Quat::euler(c.pitch, 0, c.side / 3), 0.01f));
      // The chest target keeps its distance from the rider's origin.
      Vec3 P = offset + Vec3{(isOwner ? -0.25f : -0.35f) * c.lean, 0, 0} + Vec3{0, 0, 0.05f};
      // Turning the target cannot change its length, so this holds off the wheelie too, where the
      // swing is not compared. With a lean of 0.5 the sideways shift is -0.125 on the owner's copy
      // and -0.175 on the remote one.
      EXPECT_NEAR(p->chestTarget().localPosition().length(), P.length(), 1e-4f);
      if (c.wheelie) {
        EXPECT_NEAR(swing(*p), isOwner ? c.ownerSwing : c.remoteSwing, 0.01f);
      }
    }
  }
}

TEST_F(RiderPose, TheReplicatedLeanValuesReachTheOtherWorld) {
  lean(true, 12.5f, -7.25f, 0);
  // These two are plain fields; the owner's handler copies them into its network variables as it
  // runs, so they need frames of their own before the client can see them.
  ik().impactDirection = {0, 0.6f, 0.8f};
  ik().wheelieFactor = 0.05f;
  settle();
  MotoProceduralIKHandler& r = *remoteParts->ik;
  EXPECT_EQ(r.leanFowardAngle.value(), 12.5f);
  EXPECT_EQ(r.leanSidewaysAngle.value(), -7.25f);
  EXPECT_TRUE(r.isOnWheelie.value());
  EXPECT_EQ(r.impactDirectionNV.value(), (Vec3{0, 0.6f, 0.8f}));
  EXPECT_EQ(r.wheelieFactorNV.value(), 0.05f);
}

TEST_F(RiderPose, ConstraintWeightsFollowTheSpeedsWithinTheirRangesAndTheHipStaysOff) {
  // The ranges are set on each copy separately, as each handler limits its weights by its own
  // fields.
  for (RiderParts* p : {ownerParts.get(), remoteParts.get()}) {
    p->ik->chestIKRange = {0.2f, 0.7f};
    p->ik->headIKRange = {0.3f, 0.9f};
    p->ik->hipIKRange = {0.5f, 1};
  }
  struct Case {
    float pickUp, speed;
    float chest, head;
  };
  // The speed itself is the weight, limited to the range and not stretched over it: pick-up 0.5 in
  // 0.2 to 0.7 gives 0.5, where interpolating would give 0.45. Speed keeps its sign, so -3 puts
  // the head at its lower end, 0.3.
  const Case cases[] = {
      {0, 0, 0.2f, 0.3f}, {0.5f, 0.6f, 0.5f, 0.6f}, {0.9f, 5, 0.7f, 0.9f}, {1, -3, 0.7f, 0.3f}};
  for (const Case& c : cases) {
    ownerParts->moto->pickUpSpeed.set(c.pickUp);
    pin->forwardSpeed = c.speed;
    settle();
    for (RiderParts* p : {ownerParts.get(), remoteParts.get()}) {
      EXPECT_NEAR(p->ik->chestRange->weight(), c.chest, 1e-4f) << "pick-up " << c.pickUp;
      EXPECT_NEAR(p->ik->headRange->weight(), c.head, 1e-4f) << "speed " << c.speed;
      EXPECT_EQ(p->ik->hipRange->weight(), 0);
    }
  }
}

TEST_F(RiderPose, TheOwnerPublishesLastFramesPitchOfTheBike) {
  bike->transform().setRotation(Quat::identity());
  // Two frames, because the first measures the level pitch and only the next one publishes it.
  pump(2);
  ASSERT_NEAR(ik().turnAngleXNV.value(), 0, 1e-3f);
  bike->transform().setRotation(Quat::euler(-10, 0, 0));  // nose up
  host->world->frame();
  EXPECT_NEAR(ik().turnAngleX, -10, 1e-3f);
  EXPECT_NEAR(ik().turnAngleXNV.value(), 0, 1e-3f) << "published before it is measured";
  host->world->frame();
  EXPECT_NEAR(ik().turnAngleXNV.value(), -10, 1e-3f);
  settle();
  EXPECT_NEAR(remoteParts->ik->turnAngleXNV.value(), -10, 1e-3f);
}

TEST_F(RiderPose, TheRiderSlidesBackFurtherOnAWheelie) {
  Transform& rider = ownerParts->rider().transform();
  const float dt = float(host->world->deltaTime());
  lean(true, 0, 0, 0);
  float z0 = rider.localPosition().z;
  host->world->frame();
  // One frame covers 5 * dt of the gap that is left, 1/12 of it at 60 frames per second.
  EXPECT_NEAR(rider.localPosition().z, z0 + (-ik().MaxMin.x - z0) * 5 * dt, 1e-5f);
  // After 180 such frames about (11/12)^180 of the gap remains, far below the tolerance.
  pump(180);
  for (RiderParts* p : {ownerParts.get(), remoteParts.get()})
    EXPECT_NEAR(p->rider().transform().localPosition().z, -ik().MaxMin.x, 1e-3f);
  lean(false, 0, 0, 0);
  pump(180);
  for (RiderParts* p : {ownerParts.get(), remoteParts.get()})
    EXPECT_NEAR(p->rider().transform().localPosition().z, -ik().MaxMin.y, 1e-3f);
}

TEST_F(RiderPose, ADisabledHandlerNeitherPosesNorPublishes) {
  lean(false, 0, 0, 0);
  float published = ik().turnAngleXNV.value();
  ik().setEnabled(false);
  Quat pose = ownerParts->rider().transform().localRotation();
  Vec3 chest = ownerParts->chestTarget().localPosition();
  // A running handler would roll the rider for this value and publish the new pitch below. The
  // three frames leave time for both, since the pitch needs two.
  ik().leanSidewaysAngle.set(30);
  bike->transform().setRotation(Quat::euler(-10, 0, 0));
  pump(3);
  EXPECT_EQ(ownerParts->rider().transform().localRotation(), pose);
  EXPECT_EQ(ownerParts->chestTarget().localPosition(), chest);
  EXPECT_EQ(ik().turnAngleXNV.value(), published);
  // Enabled again, it carries on from where the rider is.
  ik().setEnabled(true);
  // One frame is enough because the rotation is set, not blended: the 30 written while the handler
  // was off gives a roll of 30 / 3 = 10.
  host->world->frame();
  EXPECT_TRUE(nearRot(ownerParts->rider().transform().localRotation(),
                      Quat::euler(ik().rotationOffset.x, 0, 10), 0.01f));
}

TEST_F(RiderPose, ARemoteCopyPosesOnlyWithinWhatABikeCanShow) {
  ik().leanSidewaysAngle.set(1e6f);
  ik().leanFowardAngle.set(-1e7f);
  ik().isOnWheelie.set(true);
  ik().impactDirection = {0, 0, 1e6f};
  ik().wheelieFactor = 1e5f;
  settle();
  settle();
  const RiderParts& r = *remoteParts;
  ASSERT_EQ(r.ik->leanSidewaysAngle.value(), 1e6f) << "the value itself arrives";
  Quat pose = r.rider().transform().localRotation();
  EXPECT_TRUE(pose.isFinite());
  // Angles are limited to 360 either way before the factors apply: pitch -360 * 1.5 = -540, the
  // same rotation as 180, and roll 360 / 3 = 120. Without the limit the roll would be 1e6 / 3,
  // which comes to about 333 degrees.
  EXPECT_TRUE(nearRot(pose, Quat::euler(-360 * 1.5f, 0, 120), 0.01f));
  Vec3 c = r.chestTarget().localPosition();
  EXPECT_TRUE(c.isFinite());
  EXPECT_LE(c.length(), ik().chestOffset.length() + 0.35f + 1 + 0.05f + 1e-4f);
}

TEST(RiderPoseParts, WithoutItsBikeAndConstraintsTheHandlerSaysSoOnceAndLeavesTheRiderAlone) {
  World w;
  GameObject& bike = w.createObject("Bike");
  GameObject& rider = w.createObject("Rider", &bike);
  rider.transform().setLocalPosition({0, 0.7f, -0.15f});
  MotoProceduralIKHandler& ik = rider.addComponent<MotoProceduralIKHandler>();
  // Off a wheelie this pitch alone would turn the rider by 20 degrees, so the identity rotation
  // checked below shows that no pose was written.
  ik.rotationOffset = {20, 0, 0};
  ik.MaxMin = {0.25f, 0.15f};
  w.runFrames(10);
  EXPECT_EQ(w.log().count("the rider is not posed"), 1u);
  EXPECT_TRUE(w.log().contains("chest constraint target", LogLevel::Error));
  EXPECT_EQ(rider.transform().localRotation(), Quat::identity());
  EXPECT_EQ(rider.transform().localPosition(), (Vec3{0, 0.7f, -0.15f}));
}

}  // namespace
}  // namespace motorua::test
