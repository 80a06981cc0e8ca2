// The rider's animation controller: the published speed, the foot blend by speed, hiding and
// bringing back the rider around a crash on the owner's and a remote copy, and a rider missing
// its parts.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "testkit/game/GameKit.h"

namespace motorua::test {
namespace {

struct RiderAnim : PinnedRiderSession {
  MotoAnimController& mac() { return *ownerParts->anim; }
  GameObject& geometry(RiderParts& p) { return *p.anim->characterGeometry; }
  GameObject& helmet(RiderParts& p) { return *p.anim->helmet; }
  CapsuleCollider& capsule() { return *ownerParts->rider().getComponent<CapsuleCollider>(); }
  void crash() {
    ownerParts->status->dislodged.set(true);
    settle();
  }
};

TEST_F(RiderAnim, TheLeftFootGoesOnThePegAbove5MetresPerSecondOrOnAWheelie) {
  struct Case {
    float speed;
    bool wheelie;  // the owner's own wheelie detection
    bool peg;
  };
  const Case cases[] = {{5, false, false},
                        {5.01f, false, true},
                        {-2, false, false},
                        {3, true, true},
                        {12, false, true}};
  const float dt = float(host->world->deltaTime());
  // Level and facing world z, however the bike settled before it was pinned: the pinned speed
  // then reads back exactly, and the case at 5 m/s sits on the edge rather than a rounding to
  // either side of it.
  ownerParts->moto->transform().setRotation(Quat::identity());
  for (const Case& c : cases) {
    pin->forwardSpeed = c.speed;
    ownerParts->moto->isOnWheelie = c.wheelie;
    host->world->frame();
    float peg = mac().leftFoot->weight(), ground = mac().leftFootIdle->weight();
    host->world->frame();
    EXPECT_NEAR(mac().speed.value(), c.speed, 1e-4f);
    float target = c.peg ? 1.0f : 0.0f;
    EXPECT_NEAR(mac().leftFoot->weight(), peg + (target - peg) * 10 * dt, 1e-5f)
        << "speed " << c.speed;
    EXPECT_NEAR(mac().leftFootIdle->weight(), ground + (1 - target - ground) * 10 * dt, 1e-5f);
    host->world->runFrames(60);
    EXPECT_NEAR(mac().leftFoot->weight(), target, 1e-3f) << "speed " << c.speed;
    // The blended weights put the foot itself on the peg or on the ground.
    Transform& foot = *mac().leftFoot->data.tip;
    Transform& at = c.peg ? *mac().leftFoot->data.target : *mac().leftFootIdle->data.target;
    EXPECT_LT(distance(foot.position(), at.position()), 0.02f) << "speed " << c.speed;
  }
  // A remote copy knows no wheelie: only the replicated speed decides its foot.
  pin->forwardSpeed = 3;
  ownerParts->moto->isOnWheelie = true;
  pump(90);
  EXPECT_NEAR(remoteParts->anim->speed.value(), 3, 1e-4f);
  EXPECT_NEAR(remoteParts->anim->leftFoot->weight(), 0, 1e-3f);
  EXPECT_NEAR(mac().leftFoot->weight(), 1, 1e-3f);
}

TEST_F(RiderAnim, ThePublishedSpeedIsAlongTheBikesHeadingWhicheverWayItFaces) {
  struct Case {
    float heading;  // degrees of yaw; 0 faces world z
    float speed;    // m/s along the heading, negative backwards
  };
  const Case cases[] = {{90, 6}, {135, 4}, {135, -3}, {200, 2.5f}};
  for (const Case& c : cases) {
    bike->transform().setRotation(Quat::euler(0, c.heading, 0));
    pin->forwardSpeed = c.speed;
    host->world->runFrames(2);
    EXPECT_NEAR(mac().speed.value(), c.speed, 1e-3f) << "heading " << c.heading;
  }
}

TEST_F(RiderAnim, ALongFrameKeepsTheFootWeightsWithinZeroAndOne) {
  pin->forwardSpeed = 10;
  host->world->frame(0.3);
  EXPECT_EQ(mac().leftFoot->weight(), 1);
  EXPECT_EQ(mac().leftFootIdle->weight(), 0);
}

TEST_F(RiderAnim, ACrashHidesTheRiderAndOnlyTheOwnersRKeyBringsItBack) {
  crash();
  for (RiderParts* p : {ownerParts.get(), remoteParts.get()}) {
    EXPECT_FALSE(geometry(*p).activeSelf());
    EXPECT_FALSE(helmet(*p).activeSelf());
  }
  EXPECT_FALSE(capsule().enabled()) << "the thrown-off rider cannot collide";
  // R on the device that does not own the bike does nothing.
  client->input().keyDown(Key::R);
  pump(2);
  client->input().keyUp(Key::R);
  settle();
  EXPECT_TRUE(ownerParts->status->dislodged.value());
  EXPECT_FALSE(geometry(*remoteParts).activeSelf());
  // R on the owner's device: shown at once there, and on the other copy once the flag arrives.
  host->input().keyDown(Key::R);
  host->world->frame();
  EXPECT_FALSE(ownerParts->status->dislodged.value());
  EXPECT_TRUE(geometry(*ownerParts).activeSelf());
  EXPECT_TRUE(helmet(*ownerParts).activeSelf());
  EXPECT_TRUE(capsule().enabled());
  host->input().keyUp(Key::R);
  settle();
  EXPECT_TRUE(geometry(*remoteParts).activeSelf());
  EXPECT_TRUE(helmet(*remoteParts).activeSelf());
}

TEST_F(RiderAnim, RespawnClearsTheFlagOnTheOwnersCopyOnly) {
  crash();
  remoteParts->anim->Respawn();
  EXPECT_TRUE(client->world->log().contains("only the bike's owner", LogLevel::Error));
  EXPECT_FALSE(geometry(*remoteParts).activeSelf());
  settle();
  EXPECT_TRUE(ownerParts->status->dislodged.value());
  // Without a helmet the rider still comes back.
  GameObject* helmetObject = mac().helmet.get();
  mac().helmet.reset();
  mac().Respawn();
  EXPECT_FALSE(ownerParts->status->dislodged.value());
  EXPECT_TRUE(geometry(*ownerParts).activeSelf());
  EXPECT_TRUE(capsule().enabled());
  EXPECT_FALSE(helmetObject->activeSelf()) << "an unset helmet is left alone";
}

TEST_F(RiderAnim, WhileDisabledTheFootWeightsHoldButCrashesStillHideAndShow) {
  pin->forwardSpeed = 10;
  host->world->runFrames(5);
  float peg = mac().leftFoot->weight();
  ASSERT_GT(peg, 0);
  ASSERT_LT(peg, 1);
  mac().disable = true;
  host->world->runFrames(10);
  EXPECT_EQ(mac().leftFoot->weight(), peg);
  crash();
  EXPECT_FALSE(geometry(*ownerParts).activeSelf());
  mac().Respawn();
  settle();
  EXPECT_TRUE(geometry(*ownerParts).activeSelf());
  EXPECT_TRUE(geometry(*remoteParts).activeSelf());
  EXPECT_EQ(mac().leftFoot->weight(), peg);
}

TEST(RiderParts, ARiderOnABikeWithoutItsCrashStateSaysSoOnceAndStaysIdle) {
  // The default bike without its crash state.
  ContentDir dir;
  ContentDir::mirror(dir);
  std::ifstream in(std::filesystem::path(MOTORUA_CONTENT_DIR) / "templates" / "Moto.json");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  size_t type = text.find("\"type\": \"MotoStatus\"");
  ASSERT_NE(type, std::string::npos);
  size_t from = text.rfind('{', type), to = text.find('}', type) + 1;
  text.erase(from, to - from + (text[to] == ',' ? 1 : 0));
  std::filesystem::remove(dir.root / "templates" / "Moto.json");
  dir.write("templates/Moto.json", text);
  DeviceSetup setup = gameSetup();
  setup.contentRoot = dir.path();
  GameDevice device(setup);
  device.host();
  RiderParts parts(spawnBike(device, 0).gameObject());
  device.world->runFrames(30);
  EXPECT_EQ(device.world->log().count("the rider stays idle"), 1u);
  EXPECT_EQ(parts.anim->leftFoot->weight(), 0) << "no foot blend";
  EXPECT_EQ(parts.anim->speed.value(), 0) << "nothing published";
}

}  // namespace
}  // namespace motorua::test
