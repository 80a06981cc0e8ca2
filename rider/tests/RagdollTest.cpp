// The thrown rider's ragdoll: each one found by its own bike and driven by its own followers,
// launched with the bike, and a bone with nothing to follow hanging loose.

#include <filesystem>
#include <fstream>
#include <iterator>

#include "rider/MotoRagdollJointConfig.h"
#include "rider/MotoRagdollJointImitation.h"
#include "rider/tests/CrashKit.h"

namespace motorua::test {
namespace {

Transform* findByName(Transform& t, const std::string& name) {
  if (t.gameObject().name() == name) return &t;
  for (Transform* c : t.children())
    if (Transform* f = findByName(*c, name)) return f;
  return nullptr;
}

/// Runs until the ragdoll of `status` has had its first frame.
bool posed(World& w, MotoStatus& status) {
  for (int i = 0; i < 30; ++i) {
    std::vector<MotoRagdollJointConfig*> fs;
    if (GameObject* r = status.instantiatedRagdoll.get())
      fs = r->getComponentsInChildren<MotoRagdollJointConfig>();
    bool all = !fs.empty();
    for (auto* f : fs) all = all && f->onAnimatorIK;
    if (all) return true;
    w.frame();
  }
  return false;
}

using Ragdolls = CrashSession;

// Two riders thrown on one device: each ragdoll finds its own bike by its owner, sits where its
// rider sat and takes that rider's pose, its followers using its own imitation.
TEST_F(Ragdolls, TwoThrownRidersOnOneDeviceEachFollowTheirOwn) {
  startHostAndClient();
  MotoController& mine = spawnFor(0, {0, 0.3f, 0});
  MotoController& theirs = spawnFor(1, {8, 0.3f, 20});
  ASSERT_TRUE(pumpUntil([&] { return client->copyOf(theirs.gameObject()) != nullptr; }));
  pump(20);
  MotoStatus& myStatus = *mine.gameObject().getComponent<MotoStatus>();
  auto* theirOwn = client->copyOf(theirs.gameObject())->getComponent<MotoStatus>();
  ASSERT_TRUE(theirOwn->dislodged.trySet(true).ok());
  MotoStatus& theirStatus = *theirs.gameObject().getComponent<MotoStatus>();
  ASSERT_TRUE(pumpUntil([&] { return theirStatus.dislodged.value(); }));
  ASSERT_TRUE(myStatus.dislodged.trySet(true).ok());
  // Each checked on its own first frame, before its physics moves it on.
  int checked = 0;
  bool seen[2] = {false, false};
  for (int frame = 0; frame < 60 && checked < 2; ++frame) {
    host->world->frame();
    MotoStatus* statuses[2] = {&myStatus, &theirStatus};
    for (int k = 0; k < 2; ++k) {
      MotoStatus* s = statuses[k];
      GameObject* ragdoll = s->instantiatedRagdoll.get();
      if (seen[k] || !ragdoll) continue;
      auto followers = ragdoll->getComponentsInChildren<MotoRagdollJointConfig>();
      bool first = !followers.empty();
      for (auto* f : followers) first = first && f->onAnimatorIK;
      if (!first) continue;
      seen[k] = true;
      ++checked;
      auto& imitation = *ragdoll->getComponent<MotoRagdollJointImitation>();
      MotoController& bike = *s->gameObject().getComponent<MotoController>();
      EXPECT_EQ(imitation.motoController.get(), &bike);
      Transform& rider = imitation.CharacterCopyPosition->transform();
      EXPECT_EQ(&rider.gameObject(),
                &bike.gameObject().getComponentInChildren<MotoAnimController>(true)->gameObject());
      Vec3 at = ragdoll->transform().position();
      EXPECT_NEAR(at.x, rider.position().x, 0.01f) << "where the rider sat";
      EXPECT_NEAR(at.z, rider.position().z, 0.01f);
      for (auto* f : followers) {
        EXPECT_EQ(f->ragdollJointImitation.get(), &imitation);
        Transform* bone = findByName(rider, f->gameObject().name());
        ASSERT_NE(bone, nullptr);
        EXPECT_LT(angle(bone->localRotation(), f->transform().localRotation()), 2.0f)
            << f->gameObject().name();
      }
    }
  }
  EXPECT_EQ(checked, 2);
  EXPECT_EQ(host->all<MotoRagdollJointImitation>().size(), 2u);
}

TEST_F(Ragdolls, TheBonesLeaveWithTheBikesVelocityAndTheTemplatesSetUp) {
  startHost();
  MotoController& m = spawnFor(0, {0, 40, 0});
  pump(5);
  // Flying level without gravity at 8 m/s: the jump of speed throws the rider.
  for (auto* rb : m.gameObject().getComponentsInChildren<Rigidbody>(true)) {
    rb->setUseGravity(false);
    rb->setVelocity({0, 0, 8});
  }
  MotoStatus& status = *m.gameObject().getComponent<MotoStatus>();
  ASSERT_TRUE(pumpUntil([&] { return status.dislodged.value(); }, 10));
  ASSERT_TRUE(posed(*host->world, status));
  GameObject& ragdoll = *status.instantiatedRagdoll;
  Vec3 seat =
      m.gameObject().getComponentInChildren<MotoAnimController>(true)->transform().position();
  EXPECT_NEAR(ragdoll.transform().position().x, seat.x, 0.2f);
  // Every jointed bone leaves at 8 m/s; the joints share that with the hips without changing
  // the ragdoll's momentum, as nothing else pushes it along in the air.
  float momentum = 0;
  for (auto* rb : ragdoll.getComponentsInChildren<Rigidbody>()) {
    EXPECT_EQ(rb->mass(), 1);
    momentum += rb->mass() * rb->velocity().z;
  }
  auto joints = ragdoll.getComponentsInChildren<ConfigurableJoint>();
  EXPECT_NEAR(momentum, 8.0f * float(joints.size()), 0.5f);
  for (auto* j : joints) {
    EXPECT_EQ(j->slerpDrive.positionSpring, 1000);
    EXPECT_EQ(j->slerpDrive.positionDamper, 100);
    EXPECT_EQ(j->slerpDrive.maximumForce, 2000);
    EXPECT_EQ(j->xMotion, ConfigurableJointMotion::Locked);
    EXPECT_EQ(j->angularXMotion, ConfigurableJointMotion::Limited) << "all three limited: kept";
  }
}

// A joint keeps its angular limits only when all three axes are limited.
TEST(RagdollFollower, AngularLimitsStayOnlyWhenAllThreeAreLimited) {
  using M = ConfigurableJointMotion;
  struct Case {
    M x, y, z;
    M expected;
  };
  const Case cases[] = {{M::Limited, M::Limited, M::Limited, M::Limited},
                        {M::Limited, M::Limited, M::Free, M::Free},
                        {M::Locked, M::Limited, M::Limited, M::Free},
                        {M::Locked, M::Locked, M::Locked, M::Free}};
  for (const Case& c : cases) {
    World world;
    GameObject& parent = world.createObject("Parent");
    parent.addComponent<Rigidbody>();
    GameObject& bone = world.createObject("Bone", &parent);
    bone.addComponent<Rigidbody>();
    auto& joint = bone.addComponent<ConfigurableJoint>();
    joint.setConnectedBody(parent.getComponent<Rigidbody>());
    joint.angularXMotion = c.x;
    joint.angularYMotion = c.y;
    joint.angularZMotion = c.z;
    GameObject& followed = world.createObject("Bone");
    auto& f = bone.addComponent<MotoRagdollJointConfig>();
    f.target = &followed.transform();
    f.torqueForce = 1000;
    world.frame();
    EXPECT_EQ(joint.angularXMotion, c.expected);
    EXPECT_EQ(joint.angularYMotion, c.expected);
    EXPECT_EQ(joint.angularZMotion, c.expected);
    EXPECT_EQ(joint.zMotion, M::Locked);
    EXPECT_EQ(joint.rotationDriveMode, RotationDriveMode::Slerp);
  }
}

// A jointed bone whose name no tracked bone of the animated copy has: its drive stays off, it
// says so once, and the ragdoll still takes the rider's pose.
TEST_F(Ragdolls, ABoneWithNothingToFollowHangsLooseAndThePoseIsStillCopied) {
  ContentDir dir;
  ContentDir::mirror(dir);
  std::filesystem::path file = dir.root / "templates" / "MotoRagdoll.json";
  std::ifstream in(file);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  in.close();
  // The animated copy's left leg renamed: the last "rig:LeftLeg" in the file is the copy's.
  size_t at = text.rfind("\"rig:LeftLeg\"");
  ASSERT_NE(at, std::string::npos);
  text.replace(at, 13, "\"rig:LeftShin\"");
  std::filesystem::remove(file);
  dir.write("templates/MotoRagdoll.json", text);
  session.setup = crashSetup(dir.path());
  startHost();
  MotoController& m = spawnFor(0, {0, 0.3f, 0}, "PlayerMoto");
  pump(5);
  MotoStatus& status = *m.gameObject().getComponent<MotoStatus>();
  ASSERT_TRUE(status.dislodged.trySet(true).ok());
  ASSERT_TRUE(posed(*host->world, status));
  Transform* leg = findByName(status.instantiatedRagdoll->transform(), "rig:LeftLeg");
  Transform* riderLeg = findByName(
      m.gameObject().getComponentInChildren<MotoAnimController>(true)->transform(), "rig:LeftLeg");
  ASSERT_NE(leg, nullptr);
  ASSERT_NE(riderLeg, nullptr);
  EXPECT_LT(angle(leg->localRotation(), riderLeg->localRotation()), 2.0f) << "posed all the same";
  auto& f = *leg->gameObject().getComponent<MotoRagdollJointConfig>();
  EXPECT_FALSE(f.target);
  EXPECT_EQ(f.joint->slerpDrive.positionSpring, 0);
  pump(10);
  EXPECT_EQ(host->world->log().count("no animated bone of the same name"), 1u);
  for (auto& e : host->world->log().entries()) EXPECT_NE(e.level, LogLevel::Error) << e.text;
  host = nullptr;
  session.devices.clear();  // the World goes before its content
}

}  // namespace
}  // namespace motorua::test
