// Cost per rider per frame of animation plus inverse kinematics: a humanoid of 21 bones, one
// animator blending two looping clips by a float parameter, and a rig of four two-bone, two
// multi-aim and one multi-parent constraints. Aim: under 20 us per rider.

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "platform/anim/AnimSystem.h"
#include "platform/anim/Animator.h"
#include "platform/anim/Rig.h"
#include "testkit/AllocationCounter.h"

namespace motorua {
namespace {

// One bone of the skeleton: its offset is relative to the parent, and a null parent marks the root
// bone, which hangs from the rider object itself.
struct BoneDef {
  const char* name;
  const char* parent;
  Vec3 local;
};

// A parent must stand above its children: makeRider creates the bones in this order and looks each
// parent up by name, and find aborts when it is not there yet. controllerText keys the same table,
// so the clip's bone names match the objects.
const BoneDef kBones[] = {
    {"rig:Hips", nullptr, {0, 0.9f, -0.2f}},
    {"rig:Spine", "rig:Hips", {0, 0.12f, 0}},
    {"rig:Chest", "rig:Spine", {0, 0.15f, 0}},
    {"rig:Neck", "rig:Chest", {0, 0.2f, 0}},
    {"rig:Head", "rig:Neck", {0, 0.1f, 0}},
    {"rig:LeftShoulder", "rig:Chest", {0.08f, 0.15f, 0}},
    {"rig:LeftArm", "rig:LeftShoulder", {0.12f, 0, 0}},
    {"rig:LeftForeArm", "rig:LeftArm", {0.28f, 0, 0}},
    {"rig:LeftHand", "rig:LeftForeArm", {0.26f, 0, 0}},
    {"rig:RightShoulder", "rig:Chest", {-0.08f, 0.15f, 0}},
    {"rig:RightArm", "rig:RightShoulder", {-0.12f, 0, 0}},
    {"rig:RightForeArm", "rig:RightArm", {-0.28f, 0, 0}},
    {"rig:RightHand", "rig:RightForeArm", {-0.26f, 0, 0}},
    {"rig:LeftUpLeg", "rig:Hips", {0.1f, -0.05f, 0}},
    {"rig:LeftLeg", "rig:LeftUpLeg", {0, -0.42f, 0}},
    {"rig:LeftFoot", "rig:LeftLeg", {0, -0.4f, 0}},
    {"rig:LeftToe", "rig:LeftFoot", {0, -0.05f, 0.12f}},
    {"rig:RightUpLeg", "rig:Hips", {-0.1f, -0.05f, 0}},
    {"rig:RightLeg", "rig:RightUpLeg", {0, -0.42f, 0}},
    {"rig:RightFoot", "rig:RightLeg", {0, -0.4f, 0}},
    {"rig:RightToe", "rig:RightFoot", {0, -0.05f, 0.12f}},
};

// Two looping clips keying every bone's rotation (three keys) and the hips' position.
std::string controllerText() {
  // Writes one clip as JSON. With amplitude 4 each bone gets the keys [0, 0, 0, 0], [1, 4.000000,
  // 4.000000, 0] and [2, 0, 0, 0]: time first, then three angles. The first and last keys are
  // equal, so the loop closes without a jump.
  auto clip = [](float amplitude) {
    std::string s = R"({"length": 2, "loop": true, "bones": {)";
    bool first = true;
    for (const BoneDef& b : kBones) {
      if (!first) s += ", ";
      first = false;
      std::string a = std::to_string(amplitude);
      s += "\"" + std::string(b.name) + R"(": {"rotation": [[0, 0, 0, 0], [1, )" + a + ", " + a +
           R"(, 0], [2, 0, 0, 0]])";
      // The name is wrapped in a string because comparing two char pointers would compare
      // addresses. The position keys start and end at the hips' offset in kBones.
      if (std::string(b.name) == "rig:Hips")
        s += R"(, "position": [[0, 0, 0.9, -0.2], [1, 0, 0.95, -0.2], [2, 0, 0.9, -0.2]])";
      s += "}";
    }
    return s + "}}";
  };
  // The thresholds 0 and 1 span exactly the range in which the benchmark moves the parameter.
  return R"({"parameters": [{"name": "lean", "type": "float"}], "clips": {"idle": )" + clip(4) +
         R"(, "lean": )" + clip(12) +
         R"(}, "states": [{"name": "Ride", "blend": {"parameter": "lean", "clips": [
           {"clip": "idle", "threshold": 0}, {"clip": "lean", "threshold": 1}]}}]})";
}

// Depth-first search that includes the root and returns the first exact match, so names must be
// unique below the root given. A missing name aborts, which lets callers use the reference
// unchecked.
Transform& find(GameObject& root, const char* name) {
  std::vector<Transform*> stack{&root.transform()};
  while (!stack.empty()) {
    Transform* t = stack.back();
    stack.pop_back();
    if (t->gameObject().name() == name) return *t;
    for (Transform* c : t->children()) stack.push_back(c);
  }
  std::abort();
}

// Builds the bones before the constraints, because those keep pointers to bone transforms found by
// name.
Animator& makeRider(World& w, const std::shared_ptr<const AnimatorController>& ctl, float x) {
  GameObject& bike = w.createObject("Bike");
  bike.transform().setPositionAndRotation({x, 0, 0}, Quat::euler(0, 15, 5));
  GameObject& rider = w.createObject("Rider", &bike);
  for (const BoneDef& b : kBones) {
    GameObject* parent = b.parent ? &find(rider, b.parent).gameObject() : &rider;
    w.createObject(b.name, parent).transform().setLocalPosition(b.local);
  }
  auto& anim = rider.addComponent<Animator>();
  anim.setController(ctl);
  rider.addComponent<RigBuilder>();
  GameObject& rig = w.createObject("Rig", &rider);
  rig.addComponent<Rig>();
  // Markers are children of the rig, not of a bone, so animating the skeleton does not carry them
  // along.
  auto marker = [&](const char* name, Vec3 local) -> Transform& {
    Transform& t = w.createObject(name, &rig).transform();
    t.setLocalPosition(local);
    return t;
  };
  // The target must be within the limb's reach or the check after the run fails. The left arm is
  // 0.28 + 0.26 = 0.54 long; in the unanimated pose it starts at (0.2, 1.32, -0.2), about 0.45
  // from its target (0.3, 1.15, 0.2).
  auto twoBone = [&](const char* name, const char* root, const char* mid, const char* tip,
                     Vec3 target, Vec3 hint) {
    auto& ik = w.createObject(name, &rig).addComponent<TwoBoneIKConstraint>();
    ik.data.root = &find(rider, root);
    ik.data.mid = &find(rider, mid);
    ik.data.tip = &find(rider, tip);
    ik.data.target = &marker((std::string(name) + "Target").c_str(), target);
    ik.data.hint = &marker((std::string(name) + "Hint").c_str(), hint);
  };
  auto aim = [&](const char* name, const char* bone, Vec3 at) {
    auto& c = w.createObject(name, &rig).addComponent<MultiAimConstraint>();
    c.data.constrainedObject = &find(rider, bone);
    c.data.sources = {{&marker((std::string(name) + "Look").c_str(), at), 1}};
  };
  aim("HeadIK", "rig:Head", {0, 1.6f, 3});
  aim("ChestIK", "rig:Chest", {0.2f, 1.5f, 2});
  auto& hip = w.createObject("HipIK", &rig).addComponent<MultiParentConstraint>();
  hip.data.constrainedObject = &find(rider, "rig:Hips");
  hip.data.sources = {{&marker("Seat", {0, 0.92f, -0.25f}), 1}};
  hip.setWeight(0.6f);
  twoBone("LeftHandIK", "rig:LeftArm", "rig:LeftForeArm", "rig:LeftHand", {0.3f, 1.15f, 0.2f},
          {0.4f, 1.3f, -0.2f});
  twoBone("RightHandIK", "rig:RightArm", "rig:RightForeArm", "rig:RightHand", {-0.3f, 1.15f, 0.2f},
          {-0.4f, 1.3f, -0.2f});
  twoBone("LeftFootIK", "rig:LeftUpLeg", "rig:LeftLeg", "rig:LeftFoot", {0.15f, 0.35f, 0.1f},
          {0.2f, 0.7f, 0.6f});
  twoBone("RightFootIK", "rig:RightUpLeg", "rig:RightLeg", "rig:RightFoot", {-0.15f, 0.35f, 0.1f},
          {-0.2f, 0.7f, 0.6f});
  return anim;
}

// Runs the two animation stages directly instead of whole frames, so the World's other work stays
// out of the time.
void BM_RiderAnimationAndIK(benchmark::State& state) {
  World w;
  // One parsed controller is shared by all riders; a parse error ends the run with its message.
  auto ctl = parseController(controllerText(), "bench.json", {});
  if (!ctl) {
    state.SkipWithError(ctl.error().c_str());
    return;
  }
  std::vector<Animator*> riders;
  for (int i = 0; i < state.range(0); ++i) riders.push_back(&makeRider(w, ctl.value(), 3.0f * i));
  w.frame();  // binds bones and rigs
  AnimSystem& anim = *w.system<AnimSystem>();
  float t = 0;
  // Read after the first frame, so that building and binding do not count as allocations per
  // frame.
  long allocationsBefore = test::allocationCount();
  for (auto _ : state) {
    t += 1.0f / 60;
    // The sine is scaled to stay within 0 to 1, so the blend keeps moving between both clips.
    float lean = 0.5f + 0.5f * std::sin(t);
    for (Animator* a : riders) (void)a->setFloat("lean", lean);
    // Animation has to come first: the constraints work on the pose it has just written.
    anim.onStage(Stage::Animation);
    anim.onStage(Stage::InverseKinematics);
  }
  // Counts the allocations of a whole frame, for all riders together, not per rider.
  state.counters["allocs_per_frame"] =
      double(test::allocationCount() - allocationsBefore) / double(state.iterations());
  // The work measured must be the real one: every limb on its target.
  for (Animator* a : riders)
    for (const char* ik : {"LeftHandIK", "RightHandIK", "LeftFootIK", "RightFootIK"}) {
      // The search starts at this rider's own object, so equal constraint names on other riders do
      // not matter.
      auto* c = find(a->gameObject(), ik).gameObject().getComponent<TwoBoneIKConstraint>();
      if (distance(c->data.tip->position(), c->data.target->position()) > 1e-2f) {
        state.SkipWithError((std::string(ik) + " did not reach its target").c_str());
        return;
      }
    }
  // The rate is rider frames per second, and inverting it gives the time per rider and frame: 16
  // riders in a frame of 160 us give 10 us.
  state.counters["per_rider"] =
      benchmark::Counter(double(state.iterations() * state.range(0)),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_RiderAnimationAndIK)->Arg(1)->Arg(16)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace motorua

BENCHMARK_MAIN();
