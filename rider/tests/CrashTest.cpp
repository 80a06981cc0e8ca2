// The crash on the test track, owner and remote copy: detection of a wall hit, the crash and
// recovery edges, the ragdoll and the cameras, the respawn.

#include <cmath>

#include "rider/MotoRagdollJointConfig.h"
#include "rider/MotoRagdollJointImitation.h"
#include "rider/Respawn.h"
#include "rider/tests/CrashKit.h"

namespace motorua::test {
namespace {

class WallCrash : public CrashSession {
 protected:
  std::unique_ptr<BikeParts> owner, remote;
  void SetUp() override {
    startHostAndClient();
    GameObject& bike = spawnFor(0, {0, 0.3f, 125}, "PlayerMoto").gameObject();
    ASSERT_TRUE(pumpUntil([&] { return client->copyOf(bike) != nullptr; }));
    owner = std::make_unique<BikeParts>(bike);
    remote = std::make_unique<BikeParts>(*client->copyOf(bike));
    pump(30);
  }
  static std::vector<MotoRagdollJointConfig*> followers(GameObject& ragdoll) {
    return ragdoll.getComponentsInChildren<MotoRagdollJointConfig>();
  }
  static bool posed(const BikeParts& b) {
    GameObject* r = b.status->instantiatedRagdoll.get();
    if (!r || followers(*r).empty()) return false;
    for (auto* f : followers(*r))
      if (!f->onAnimatorIK) return false;
    return true;
  }
  /// Runs `device` alone until the ragdoll of `b` has had its first frame.
  static void frameUntilPosed(GameDevice& device, const BikeParts& b) {
    for (int i = 0; i < 30 && !posed(b); ++i) device.world->frame();
    ASSERT_TRUE(posed(b));
  }
  /// The largest angle (degrees) between a jointed ragdoll bone's local rotation and that of
  /// the rider's bone of the same name.
  static float worstPoseError(const BikeParts& b) {
    float worst = 0;
    for (auto* j : b.status->instantiatedRagdoll->getComponentsInChildren<ConfigurableJoint>()) {
      Transform* bone = findByName(b.rider->transform(), j->gameObject().name());
      EXPECT_NE(bone, nullptr) << j->gameObject().name();
      if (bone)
        worst = std::max(worst, angle(bone->localRotation(), j->transform().localRotation()));
    }
    return worst;
  }
  static Transform* findByName(Transform& t, const std::string& name) {
    if (t.gameObject().name() == name) return &t;
    for (Transform* c : t.children())
      if (Transform* f = findByName(*c, name)) return f;
    return nullptr;
  }
};

TEST_F(WallCrash, AWallHitAtTenMetresPerSecondThrowsTheRiderOnEveryCopyAndRespawnBringsItBack) {
  std::string forward = owner->root->name() + "/DrivingControls/Forward";
  ASSERT_TRUE(ui(*host).press(forward).ok());
  ASSERT_TRUE(pumpUntil([&] { return owner->moto->GetSpeed() >= 10; }, 600));
  ASSERT_TRUE(ui(*host).release(forward).ok());
  // From the hit (the speed falling below 80 % of the approach) to the flag on each copy.
  float approach = owner->moto->GetSpeed();
  double hit = -1, ownerCrash = -1, remoteCrash = -1;
  for (int i = 0; i < 600 && remoteCrash < 0; ++i) {
    pump();
    double t = host->world->time();
    if (hit < 0 && owner->moto->GetSpeed() < 0.8f * approach) hit = t;
    if (ownerCrash < 0 && owner->status->dislodged.value()) ownerCrash = t;
    if (remoteCrash < 0 && remote->status->dislodged.value()) remoteCrash = t;
  }
  ASSERT_GE(hit, 0) << "the bike never reached the wall";
  ASSERT_GE(ownerCrash, 0);
  EXPECT_LE(ownerCrash - hit, 0.2);
  ASSERT_GE(remoteCrash, 0);
  EXPECT_LE(remoteCrash - ownerCrash, 0.2) << "a few ticks later";

  // Each device throws its own ragdoll, posed like the rider of its copy on its first frame.
  frameUntilPosed(*host, *owner);
  EXPECT_LT(worstPoseError(*owner), 2.0f);
  frameUntilPosed(*client, *remote);
  EXPECT_LT(worstPoseError(*remote), 2.0f);
  for (BikeParts* b : {owner.get(), remote.get()}) {
    GameObject& ragdoll = *b->status->instantiatedRagdoll;
    auto* imitation = ragdoll.getComponent<MotoRagdollJointImitation>();
    EXPECT_EQ(imitation->motoController.get(), b->moto);
    EXPECT_EQ(followers(ragdoll).size(), 11u);
    for (auto* f : followers(ragdoll)) {
      EXPECT_EQ(f->ragdollJointImitation.get(), imitation);
      EXPECT_TRUE(f->target) << f->gameObject().name();
    }
    EXPECT_FALSE(b->rider->characterGeometry->activeSelf()) << "the rider hides";
  }
  // The owner's bike lies on its fallen colliders with its controller off; the chase camera
  // follows the ragdoll.
  EXPECT_FALSE(owner->moto->enabled());
  EXPECT_TRUE(owner->root->findChild("FallenColliders")->activeSelf());
  EXPECT_FALSE(owner->moto->motoGeometry.fPhysicsWheel->getComponent<SphereCollider>()->enabled());
  EXPECT_EQ(chaseOf(*host).target.get(), &owner->status->instantiatedRagdoll->child(0).transform());
  EXPECT_TRUE(owner->status->instantiatedRagdoll->findChild("RagdollCamera")->activeSelf());

  // The respawn button clears the crash on every copy and the ragdolls go.
  GameObject& button = host->world->createObject("RespawnButton");
  auto& respawn = button.addComponent<Respawn>();
  pump();
  ASSERT_EQ(respawn.mac.get(), owner->rider);
  respawn.RespawnPlayer();
  ASSERT_TRUE(pumpUntil([&] { return !remote->status->dislodged.value(); }, 120));
  pump(30);
  for (GameDevice* d : {host, client})
    EXPECT_TRUE(d->world->findObjectsOfType<MotoRagdollJointImitation>(true).empty());
  EXPECT_TRUE(owner->moto->enabled());
  EXPECT_TRUE(remote->moto->enabled());
  EXPECT_TRUE(owner->rider->characterGeometry->activeSelf());
  EXPECT_TRUE(remote->rider->characterGeometry->activeSelf());
  EXPECT_EQ(chaseOf(*host).target.get(), &owner->root->transform());

  // Five seconds of safe time: even a jump of speed every frame is no crash, then it is. The
  // whole bike, wheels too, jumps at once, a frame forward and later a frame back, between
  // frames at rest: a jump of the body alone tears it from its wheels and stands it on its tail,
  // and the test after the safe time is of a still bike standing on both wheels. The jumps stop
  // a little before the safe time ends, so that its last frames see the bike at rest.
  EXPECT_GT(owner->status->safeTime, 4.0f) << "five seconds from the recovery";
  auto bodies = owner->root->getComponentsInChildren<Rigidbody>();
  auto setSpeed = [&](float z) {
    for (Rigidbody* b : bodies) {
      b->setVelocity({0, 0, z});
      b->setAngularVelocity({0, 0, 0});
    }
  };
  const float jumps[] = {0, 30, 0, -30};
  for (int i = 0; owner->status->safeTime > 0; ++i) {
    setSpeed(owner->status->safeTime > 0.2f ? jumps[i % 4] : 0);
    pump();
    ASSERT_FALSE(owner->status->dislodged.value()) << "at safe time " << owner->status->safeTime;
  }
  for (int i = 0; i < 3; ++i) {
    setSpeed(0);
    pump();
  }
  ASSERT_FALSE(owner->status->dislodged.value());
  ASSERT_LT(owner->status->wheelieAngle, 10) << "on both wheels";
  setSpeed(30);
  pump();
  EXPECT_TRUE(owner->status->dislodged.value()) << "tested again after the safe time";
}

TEST_F(WallCrash, ACrashAndARecoveryATenthOfASecondApartLeaveTheControllerOnEverywhere) {
  ASSERT_TRUE(owner->status->dislodged.trySet(true).ok());
  pump(6);
  owner->rider->Respawn();
  pump(60);
  EXPECT_FALSE(remote->status->dislodged.value());
  EXPECT_TRUE(owner->moto->enabled());
  EXPECT_TRUE(remote->moto->enabled()) << "the late switch applies the flag as it stands";
}

TEST_F(WallCrash, ACrashInAWheelieLockLetsTheBikeFall) {
  owner->moto->TravarGrau();
  ASSERT_NE(owner->moto->rb->constraints(), RigidbodyConstraints::None);
  ASSERT_TRUE(owner->status->dislodged.trySet(true).ok());
  pump(2);
  EXPECT_EQ(owner->moto->rb->constraints(), RigidbodyConstraints::None);
  EXPECT_FALSE(owner->moto->dormindoNoGrau);
  Vec3 com = owner->moto->rb->centerOfMass();
  EXPECT_NEAR(com.y, 0.4f, 1e-4f) << "the hull's centre";
}

// On foot (walk mode's state says so) a crash throws no ragdoll and leaves the cameras alone.
TEST(WalkingRider, ACrashOnFootThrowsNoRagdollAndLeavesTheCamerasAlone) {
  DeviceSetup setup = crashSetup();
  setup.prepare = [inner = setup.prepare](World& w) {
    inner(w);
    GameObject& walk = w.createObject("DescerMoto");
    walk.setTag("DescerDaMoto");
    walk.addComponent<WalkModeState>().instantiateTPC = true;
  };
  GameDevice device(setup);
  device.host();
  MotoController& m = spawnBike(device, 0, {0, 0.3f, 0}, Quat::identity(), "PlayerMoto");
  device.world->runFrames(5);
  MotoStatus& status = *m.gameObject().getComponent<MotoStatus>();
  ASSERT_TRUE(status.dislodged.trySet(true).ok());
  device.world->runFrames(5);
  EXPECT_FALSE(status.instantiatedRagdoll);
  EXPECT_TRUE(device.all<MotoRagdollJointImitation>().empty());
  EXPECT_EQ(chaseOf(device).target.get(), &m.transform());
  EXPECT_FALSE(m.enabled()) << "the bike is laid down all the same";
}

// What a crash made goes with the bike, and never outlives a scene.
TEST_F(WallCrash, TheRagdollGoesWithItsBikeAndWithTheScene) {
  ASSERT_TRUE(owner->status->dislodged.trySet(true).ok());
  ASSERT_TRUE(pumpUntil([&] { return remote->status->instantiatedRagdoll.get() != nullptr; }));
  pump(2);
  ASSERT_EQ(host->all<MotoRagdollJointImitation>().size(), 1u);
  // The bike leaving takes its ragdoll along on the other device.
  ASSERT_EQ(client->all<MotoRagdollJointImitation>().size(), 1u);
  client->world->destroy(*remote->root);
  pump(2);
  EXPECT_TRUE(client->all<MotoRagdollJointImitation>().empty());
  // A scene load keeps the networked bike but not the ragdoll, and the recovery after it
  // finds nothing amiss.
  host->world->loadScene("TestTrack");
  pump(2);
  EXPECT_TRUE(host->all<MotoRagdollJointImitation>().empty());
  EXPECT_FALSE(owner->status->instantiatedRagdoll);
  owner->rider->Respawn();
  pump(5);
  EXPECT_TRUE(owner->moto->enabled());
}

}  // namespace
}  // namespace motorua::test
