// Where animation and inverse kinematics sit in the frame: after the frame callbacks, before the
// after-frame callbacks, whose bone writes are what the frame ends with.

#include <vector>

#include "platform/anim/Animator.h"
#include "platform/anim/Rig.h"
#include "platform/anim/tests/AnimTest.h"

namespace motorua {
namespace {

using test::bone;
using test::nearRot;

// Records the spine's and the head's pose as frame callbacks and after-frame callbacks see
// them, and may override the spine after the frame.
class Probe : public Component {
 public:
  Transform* spine = nullptr;
  Transform* head = nullptr;
  std::vector<Quat> spineInFrame, spineAfter, headAfter;
  std::vector<Vec3> headPosAfter;
  bool overrideSpine = false;
  Quat spineOverride;

  void onFrame() override { spineInFrame.push_back(spine->localRotation()); }
  void onAfterFrame() override {
    spineAfter.push_back(spine->localRotation());
    headAfter.push_back(head->rotation());
    headPosAfter.push_back(head->position());
    if (overrideSpine) spine->setLocalRotation(spineOverride);
  }
};

struct PipelineFixture : ::testing::Test {
  World w{[] {
    WorldOptions o;
    o.frameDelta = 0.25;
    return o;
  }()};
  Transform* spine = nullptr;
  Transform* head = nullptr;
  Transform* look = nullptr;
  Probe* probe = nullptr;

  void SetUp() override {
    GameObject& rider = w.createObject("Rider");
    spine = &bone(w, "Spine", &rider, {0, 1, 0});
    head = &bone(w, "Head", &spine->gameObject(), {0, 0.5f, 0});
    look = &w.createObject("Look").transform();
    look->setPosition({-3, 1.5f, 3});
    auto& anim = rider.addComponent<Animator>();
    auto ctl = parseController(R"({"clips": {"ride": {"length": 2, "bones": {
        "Spine": {"rotation": [[0, 0, 0, 0], [1, 90, 0, 0]]},
        "Head": {"rotation": [[0, 0, 0, 0], [2, 0, 80, 0]]}}}},
      "states": [{"name": "Ride", "clip": "ride"}]})",
                               "ride.json", {});
    ASSERT_TRUE(ctl.ok()) << ctl.error();
    anim.setController(ctl.value());
    rider.addComponent<RigBuilder>();
    GameObject& rig = w.createObject("Rig", &rider);
    rig.addComponent<Rig>();
    auto& aim = w.createObject("HeadIK", &rig).addComponent<MultiAimConstraint>();
    aim.data.constrainedObject = head;
    aim.data.sources = {{look, 1}};
    probe = &w.createObject("Probe").addComponent<Probe>();
    probe->spine = spine;
    probe->head = head;
  }
  float headAimError(size_t frame) const {
    return angle(probe->headAfter[frame] * Vec3::forward(),
                 look->position() - probe->headPosAfter[frame]);
  }
};

TEST_F(PipelineFixture, FrameCallbacksSeeLastFramesPoseAfterFrameCallbacksSeeThisFrames) {
  w.runFrames(4);
  ASSERT_EQ(probe->spineAfter.size(), 4u);
  EXPECT_TRUE(nearRot(probe->spineInFrame[0], Quat::identity(), 0.01f));
  for (size_t k = 0; k < 4; ++k) {
    SCOPED_TRACE(k);
    // Animated this frame: 0.25 s per frame, 90 degrees per second.
    EXPECT_TRUE(nearRot(probe->spineAfter[k], Quat::euler(22.5f * float(k + 1), 0, 0), 0.3f));
    // Aimed after the animation: the animated yaw never points at the look target.
    EXPECT_LT(headAimError(k), 0.2f);
    if (k > 0) {
      EXPECT_TRUE(nearRot(probe->spineInFrame[k], probe->spineAfter[k - 1], 0.01f));
    }
  }
}

TEST_F(PipelineFixture, AfterFrameWritesAreWhatTheFrameEndsWithAndTheNextFrameStartsFrom) {
  w.frame();
  probe->overrideSpine = true;
  probe->spineOverride = Quat::euler(0, 0, 77);
  w.frame();
  EXPECT_TRUE(nearRot(probe->spineAfter.back(), Quat::euler(45, 0, 0), 0.3f));
  EXPECT_TRUE(nearRot(spine->localRotation(), Quat::euler(0, 0, 77), 0.01f));
  probe->overrideSpine = false;
  w.frame();
  EXPECT_TRUE(nearRot(probe->spineInFrame.back(), Quat::euler(0, 0, 77), 0.01f));
  EXPECT_TRUE(nearRot(probe->spineAfter.back(), Quat::euler(67.5f, 0, 0), 0.3f))
      << "the animator poses it again";
  EXPECT_LT(headAimError(probe->headAfter.size() - 1), 0.2f);
}

}  // namespace
}  // namespace motorua
