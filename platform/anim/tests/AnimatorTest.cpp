/*
 * Checks an animator by running whole frames and reading back what reached the bones and the state
 * machine. Most controllers are JSON text parsed into shared data; a small rider with one arm
 * plays them, and a test sets parameters, steps the world and compares bone pose, state name or
 * normalized time. A parameter is set between frames and its effect is looked for after the next
 * one, so the number of frames run is part of the expectation. Other tests cover refusals: wrong
 * names and types, malformed controllers, and files loaded from a content folder the test writes.
 */
#include <filesystem>
#include <functional>
#include <string>

#include "platform/anim/AnimSystem.h"
#include "platform/anim/Animator.h"
#include "platform/anim/tests/AnimTest.h"
#include "platform/core/Content.h"
#include "platform/core/tests/TestWorld.h"

namespace motorua {
namespace {

using test::bone;
using test::near;
using test::nearRot;

// A quarter second is exact in binary, so frame times add up without rounding: four frames make
// exactly 1 s, and keys at 0 and 1 s are sampled at 0.25, 0.5, 0.75 and 1.
WorldOptions quarterSecondFrames() {
  WorldOptions o;
  o.frameDelta = 0.25;
  return o;
}

// A text that does not parse is recorded as a failure with the parser's message, but the test goes
// on with a null controller. Tests that expect a refusal call parseController themselves.
std::shared_ptr<const AnimatorController> controllerFrom(const std::string& text) {
  auto c = parseController(text, "test.json", {});
  EXPECT_TRUE(c.ok()) << c.error();
  return c.ok() ? c.value() : nullptr;
}

// A rider object with one bone "Arm" and an animator playing `text`.
struct Rider {
  // These pointers are borrowed from the world that made the objects, so a Rider must not be used
  // after its World is gone.
  GameObject* root;
  Transform* arm;
  Animator* anim;
  Rider(World& w, const std::string& text) {
    root = &w.createObject("Rider");
    // Arm sits below Body, two levels under the animator's object, while the clips call it just
    // "Arm": a track has to find its bone by name deeper than the direct children. The rest
    // position {0, 1, 0} is what a clip without position keys must leave in place.
    arm = &bone(w, "Arm", &w.createObject("Body", root), {0, 1, 0});
    anim = &root->addComponent<Animator>();
    anim->setController(controllerFrom(text));
  }
  // Turns forward by the arm's rotation and measures the signed angle from plain forward about the
  // right axis. For a pure pitch this is the first Euler number, so euler(-40, 0, 0) gives -40.
  float armPitch() const {
    return signedAngle(Vec3::forward(), arm->localRotation() * Vec3::forward(), Vec3::right());
  }
};

// A rotation key holds a time and three Euler angles in degrees, a position key a time and x, y,
// z. Both tracks run over the same second, to a pitch of 90 and a height of 2, so 0.25 s means
// 22.5 degrees and y = 0.5.
std::string swingClip(bool loop) {
  return std::string(R"({"clips": {"swing": {"length": 1, "loop": )") + (loop ? "true" : "false") +
         R"(, "bones": {"Arm": {"rotation": [[0, 0, 0, 0], [1, 90, 0, 0]],
                                "position": [[0, 0, 0, 0], [1, 0, 2, 0]]}}}},
             "states": [{"name": "Swing", "clip": "swing"}]})";
}

TEST(AnimatorClip, ClipAndControllerNamesThatLeaveTheContentAreRefused) {
  World w;
  AnimSystem& anim = w.systemOrAdd<AnimSystem>();
  // The plain name has to load first. Otherwise the refusals below could come from a missing file
  // and not from the form of the name.
  ASSERT_TRUE(anim.loadClip("rider/idle").ok());
  // The last name needs its explicit length of 12: ten characters, the NUL and the "x". Built from
  // the literal alone, the string would end at the NUL and become "rider/idle", which loads.
  const std::pair<std::string, const char*> cases[] = {
      {"rider/../rider/idle", "a path that leaves its folder"},
      {std::string(MOTORUA_CONTENT_DIR) + "/anim/rider/idle", "an absolute path"},
      {std::string("rider/idle\0x", 12), "a NUL byte in the name"},
  };
  for (auto& [name, reason] : cases) {
    auto clip = anim.loadClip(name);
    ASSERT_FALSE(clip.ok()) << name;
    EXPECT_NE(clip.error().find(reason), std::string::npos) << clip.error();
    auto controller = anim.loadController(name);
    ASSERT_FALSE(controller.ok()) << name;
    EXPECT_NE(controller.error().find(reason), std::string::npos) << controller.error();
  }
}

TEST(AnimatorClip, KeyedRotationAndPositionReachTheBoneOnTimeLoopingOrHeld) {
  // The first frame already moves time on, so one frame samples 0.25 s. Held clips stay at the
  // last key: 6 frames are 1.5 s and still give 90 degrees. Looping ones wrap: 5 frames are 1.25
  // s, which plays as 0.25 s and 22.5 degrees, and 11 frames are 2.75 s, which plays as 0.75 s and
  // 67.5 degrees.
  const struct {
    bool loop;
    int frames;  // of 0.25 s
    float degrees;
  } cases[] = {{false, 1, 22.5f}, {false, 2, 45},   {false, 4, 90}, {false, 6, 90},
               {true, 2, 45},     {true, 5, 22.5f}, {true, 6, 45},  {true, 11, 67.5f}};
  for (auto c : cases) {
    SCOPED_TRACE(std::string(c.loop ? "loop" : "clamp") + " after " + std::to_string(c.frames));
    World w(quarterSecondFrames());
    Rider r(w, swingClip(c.loop));
    w.runFrames(c.frames);
    EXPECT_TRUE(nearRot(r.arm->localRotation(), Quat::euler(c.degrees, 0, 0), 0.3f));
    // Height reaches 2 when pitch reaches 90, so dividing the degrees by 45 gives the expected y:
    // 22.5 gives 0.5. The rest height of 1 is replaced, not added to.
    EXPECT_TRUE(near(r.arm->localPosition(), {0, c.degrees / 45, 0}, 1e-4f));
  }
}

TEST(AnimatorClip, QuaternionKeysMatchEulerKeys) {
  World w(quarterSecondFrames());
  // A quaternion key is a time followed by x, y, z, w. Three different angles make the four
  // components differ, so a mixed-up order would show. std::to_string keeps six decimals, which
  // the rotation tolerance below leaves room for.
  Quat q = Quat::euler(30, 40, 50);
  Rider r(w, R"({"clips": {"p": {"bones": {"Arm": {"quaternion": [[0, )" + std::to_string(q.x) +
                 ", " + std::to_string(q.y) + ", " + std::to_string(q.z) + ", " +
                 std::to_string(q.w) + R"(]]}}}}, "states": [{"name": "P", "clip": "p"}]})");
  w.frame();
  EXPECT_TRUE(nearRot(r.arm->localRotation(), q, 0.2f));
  EXPECT_TRUE(near(r.arm->localPosition(), {0, 1, 0}, 0)) << "an unkeyed position is left alone";
}

// Idle is the hub: it comes first and is where the animator starts, as no default is named. The
// numeric conditions out of Idle leave gaps, so gear 0, 1 and 3 and speeds from -1 to 5 match
// nothing. A condition without "op" asks for a bool that is true or a trigger that is set. Every
// state plays the same pose, so only the state name tells them apart.
const char* kStates = R"({
  "parameters": [{"name": "on", "type": "bool"}, {"name": "gear", "type": "int", "default": 0},
                 {"name": "speed", "type": "float"}, {"name": "jump", "type": "trigger"},
                 {"name": "done", "type": "bool"}],
  "clips": {"pose": {"bones": {"Arm": {"rotation": [[0, 0, 0, 0]]}}}},
  "states": [{"name": "Idle", "clip": "pose"}, {"name": "On", "clip": "pose"},
             {"name": "Gear2", "clip": "pose"}, {"name": "HighGear", "clip": "pose"},
             {"name": "LowGear", "clip": "pose"}, {"name": "Fast", "clip": "pose"},
             {"name": "Reverse", "clip": "pose"}, {"name": "Jump", "clip": "pose"}],
  "transitions": [
    {"from": "Idle", "to": "On", "conditions": [{"parameter": "on", "op": "true"}]},
    {"from": "Idle", "to": "Gear2", "conditions": [{"parameter": "gear", "op": "equals", "value": 2}]},
    {"from": "Idle", "to": "HighGear", "conditions": [{"parameter": "gear", "op": "greater", "value": 3}]},
    {"from": "Idle", "to": "LowGear", "conditions": [{"parameter": "gear", "op": "less", "value": 0}]},
    {"from": "Idle", "to": "Fast", "conditions": [{"parameter": "speed", "op": "greater", "value": 5}]},
    {"from": "Idle", "to": "Reverse", "conditions": [{"parameter": "speed", "op": "less", "value": -1}]},
    {"from": "Idle", "to": "Jump", "conditions": [{"parameter": "jump"}]},
    {"from": "On", "to": "Idle", "conditions": [{"parameter": "on", "op": "false"}]},
    {"from": "Gear2", "to": "Idle", "conditions": [{"parameter": "gear", "op": "notEquals", "value": 2}]},
    {"from": "Jump", "to": "Idle", "conditions": [{"parameter": "done"}]}]})";

// One frame after the parameter is set decides a case. The comparisons are strict: gear 3 is
// neither 2 nor greater than 3 and stays in Idle, gear 4 goes to HighGear, and a speed of exactly
// 5 stays while 5.01 reaches Fast.
TEST(AnimatorStates, ParametersDriveTransitions) {
  const struct {
    const char* name;
    std::function<Result<void>(Animator&)> set;
    const char* state;
  } cases[] = {
      {"bool set", [](Animator& a) { return a.setBool("on", true); }, "On"},
      {"bool clear", [](Animator& a) { return a.setBool("on", false); }, "Idle"},
      {"int equal", [](Animator& a) { return a.setInt("gear", 2); }, "Gear2"},
      {"int other", [](Animator& a) { return a.setInt("gear", 3); }, "Idle"},
      {"int greater", [](Animator& a) { return a.setInt("gear", 4); }, "HighGear"},
      {"int less", [](Animator& a) { return a.setInt("gear", -1); }, "LowGear"},
      {"float greater", [](Animator& a) { return a.setFloat("speed", 5.01f); }, "Fast"},
      {"float at the bound", [](Animator& a) { return a.setFloat("speed", 5); }, "Idle"},
      {"float less", [](Animator& a) { return a.setFloat("speed", -2); }, "Reverse"},
      {"trigger", [](Animator& a) { return a.setTrigger("jump"); }, "Jump"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A new world for each case, because states such as HighGear, LowGear, Fast and Reverse have
    // no transition back to Idle.
    World w;
    Rider r(w, kStates);
    // No frame has run yet: setting the controller is enough to enter the starting state.
    EXPECT_EQ(r.anim->currentState(), "Idle");
    auto set = c.set(*r.anim);
    ASSERT_TRUE(set.ok()) << set.error();
    w.frame();
    EXPECT_EQ(r.anim->currentState(), c.state);
  }
}

TEST(AnimatorStates, ATransitionOutNeedsItsOwnConditions) {
  World w;
  Rider r(w, kStates);
  ASSERT_TRUE(r.anim->setInt("gear", 2).ok());
  // The condition that led into Gear2 still holds on these frames, and the state must stay put,
  // since its only way out asks for a gear other than 2.
  w.runFrames(3);
  EXPECT_EQ(r.anim->currentState(), "Gear2");
  // Gear 3 meets "notEquals 2" and then matches nothing in Idle. With 4 the animator could move on
  // to HighGear.
  ASSERT_TRUE(r.anim->setInt("gear", 3).ok());
  w.frame();
  EXPECT_EQ(r.anim->currentState(), "Idle");
  ASSERT_TRUE(r.anim->setBool("on", true).ok());
  w.runFrames(2);
  EXPECT_EQ(r.anim->currentState(), "On");
  ASSERT_TRUE(r.anim->setBool("on", false).ok());
  w.frame();
  EXPECT_EQ(r.anim->currentState(), "Idle");
}

TEST(AnimatorStates, ATriggerIsConsumedOnceByTheTransitionThatTakesIt) {
  World w;
  Rider r(w, kStates);
  ASSERT_TRUE(r.anim->setTrigger("jump").ok());
  w.frame();
  EXPECT_EQ(r.anim->currentState(), "Jump");
  // getBool also reads a trigger and tells whether it is still waiting. Taking the transition has
  // cleared it, with no reset by the caller.
  EXPECT_FALSE(r.anim->getBool("jump").value());
  ASSERT_TRUE(r.anim->setBool("done", true).ok());
  w.frame();
  EXPECT_EQ(r.anim->currentState(), "Idle");
  // "done" has to be cleared again, or a later visit to Jump would end on the frame after it
  // began.
  ASSERT_TRUE(r.anim->setBool("done", false).ok());
  w.runFrames(3);
  EXPECT_EQ(r.anim->currentState(), "Idle") << "the trigger fired once";

  // Set where nothing tests it, it waits for a state that does.
  ASSERT_TRUE(r.anim->setBool("on", true).ok());
  w.frame();
  ASSERT_EQ(r.anim->currentState(), "On");
  ASSERT_TRUE(r.anim->setTrigger("jump").ok());
  // No transition out of On tests "jump", so frames spent there must not use the trigger up.
  w.runFrames(2);
  EXPECT_EQ(r.anim->currentState(), "On");
  EXPECT_TRUE(r.anim->getBool("jump").value());
  ASSERT_TRUE(r.anim->setBool("on", false).ok());
  w.frame();
  EXPECT_EQ(r.anim->currentState(), "Idle");
  // Each frame takes one transition: the frame before went from On to Idle, and the waiting
  // trigger is used only on this one.
  w.frame();
  EXPECT_EQ(r.anim->currentState(), "Jump");

  // A reset trigger is gone.
  ASSERT_TRUE(r.anim->setBool("done", true).ok());
  w.frame();
  ASSERT_TRUE(r.anim->setBool("done", false).ok());
  ASSERT_TRUE(r.anim->setTrigger("jump").ok());
  // The trigger is set and reset between the same two frames, so the next frame must find nothing
  // to act on, although Idle does test it.
  ASSERT_TRUE(r.anim->resetTrigger("jump").ok());
  w.frame();
  EXPECT_EQ(r.anim->currentState(), "Idle");
}

TEST(AnimatorStates, AnyStateTransitionsDoNotRestartTheStateTheyLeadTo) {
  World w(quarterSecondFrames());
  Rider r(w, R"({"parameters": [{"name": "crashed", "type": "bool"}],
    "clips": {"a": {"length": 4, "bones": {"Arm": {"rotation": [[0, 0, 0, 0]]}}}},
    "states": [{"name": "Ride", "clip": "a"}, {"name": "Crash", "clip": "a"}],
    "transitions": [{"from": "*", "to": "Crash", "conditions": [{"parameter": "crashed"}]}]})");
  // "crashed" stays true for the rest of the test, so the "*" transition has its condition met on
  // every frame, also while Crash is the current state.
  ASSERT_TRUE(r.anim->setBool("crashed", true).ok());
  w.frame();
  EXPECT_EQ(r.anim->currentState(), "Crash");
  w.runFrames(3);
  EXPECT_EQ(r.anim->currentState(), "Crash");
  // Four frames of 0.25 s in a 4 s clip make 0.25; the frame that takes the transition already
  // counts for the new state. A state restarted on every frame would stay at 0.0625.
  EXPECT_NEAR(r.anim->normalizedTime(), 4 * 0.25 / 4, 1e-6);
}

TEST(AnimatorStates, ATransitionCrossFadesOverItsDuration) {
  World w(quarterSecondFrames());
  Rider r(w, R"({"parameters": [{"name": "go", "type": "bool"}],
    "clips": {"a": {"bones": {"Arm": {"rotation": [[0, 0, 0, 0]]}}},
              "b": {"bones": {"Arm": {"rotation": [[0, 80, 0, 0]]}}}},
    "states": [{"name": "A", "clip": "a"}, {"name": "B", "clip": "b"}],
    "transitions": [{"from": "A", "to": "B", "duration": 1,
                     "conditions": [{"parameter": "go"}]}]})");
  w.frame();
  EXPECT_NEAR(r.armPitch(), 0, 0.1);
  ASSERT_TRUE(r.anim->setBool("go", true).ok());
  // The fade lasts 1 s, or four frames, from pitch 0 to pitch 80. The frame that starts it already
  // blends a quarter: 20, 40, 60, then 80 when it is complete, and 80 from there on.
  const float expected[] = {20, 40, 60, 80, 80};
  for (int i = 0; i < 5; ++i) {
    w.frame();
    EXPECT_NEAR(r.armPitch(), expected[i], 1.5) << "frame " << i;
    // The fourth frame (i = 3) completes the fade, so inTransition is true for three frames only.
    // The current state is B from the first of them, while A is still fading out.
    EXPECT_EQ(r.anim->inTransition(), i < 3) << "frame " << i;
    EXPECT_EQ(r.anim->currentState(), "B");
  }
}

// The value is mixed between the two clips whose thresholds enclose it: -0.5 lies halfway between
// l at -1 and m at 0 and gives -20, and 0.25 is a quarter of the way from m to r and gives 10.
// Outside the range the end clip plays alone, so 3 gives 40. The clips are listed out of threshold
// order, which must not matter.
TEST(AnimatorStates, ABlendMixesItsClipsByTheParameter) {
  const struct {
    float lean, degrees;
  } cases[] = {{-2, -40}, {-1, -40}, {-0.5f, -20}, {0, 0}, {0.25f, 10}, {1, 40}, {3, 40}};
  World w;
  for (auto c : cases) {
    // Riders of earlier cases stay in the same world and keep playing; each reading goes through
    // this rider's own arm pointer.
    Rider r(w, R"({"parameters": [{"name": "lean", "type": "float"}],
      "clips": {"l": {"bones": {"Arm": {"rotation": [[0, -40, 0, 0]]}}},
                "m": {"bones": {"Arm": {"rotation": [[0, 0, 0, 0]]}}},
                "r": {"bones": {"Arm": {"rotation": [[0, 40, 0, 0]]}}}},
      "states": [{"name": "Lean", "blend": {"parameter": "lean", "clips": [
        {"clip": "r", "threshold": 1}, {"clip": "l", "threshold": -1},
        {"clip": "m", "threshold": 0}]}}]})");
    ASSERT_TRUE(r.anim->setFloat("lean", c.lean).ok());
    w.frame();
    EXPECT_NEAR(r.armPitch(), c.degrees, 0.5) << "lean " << c.lean;
  }
}

TEST(AnimatorStates, ABoneThePlayingClipDoesNotKeyReturnsToItsRest) {
  World w;
  GameObject& root = w.createObject("Rider");
  Transform& arm = bone(w, "Arm", &root, {0, 1, 0});
  // The leg rests with a roll of 15 and an offset, so going back to rest cannot be mistaken for a
  // reset to identity and zero.
  Transform& leg = bone(w, "Leg", &root, {0, -1, 0}, Quat::euler(0, 0, 15));
  auto& anim = root.addComponent<Animator>();
  anim.setController(controllerFrom(R"({"parameters": [{"name": "sit", "type": "bool"}],
    "clips": {"stand": {"bones": {"Arm": {"rotation": [[0, 10, 0, 0]]},
                                  "Leg": {"rotation": [[0, 50, 0, 0]], "position": [[0, 0, -2, 0]]}}},
              "sit": {"bones": {"Arm": {"rotation": [[0, 20, 0, 0]]}}}},
    "states": [{"name": "Stand", "clip": "stand"}, {"name": "Sit", "clip": "sit"}],
    "transitions": [{"from": "Stand", "to": "Sit", "conditions": [{"parameter": "sit"}]}]})"));
  w.frame();
  // A keyed rotation replaces the rest rotation instead of adding to it: the roll of 15 is gone
  // while "stand" plays.
  EXPECT_TRUE(nearRot(leg.localRotation(), Quat::euler(50, 0, 0), 0.2f));
  ASSERT_TRUE(anim.setBool("sit", true).ok());
  // "sit" has no Leg track at all. Without a return to rest the leg would keep the 50 degrees and
  // the position that "stand" wrote last.
  w.frame();
  EXPECT_TRUE(nearRot(arm.localRotation(), Quat::euler(20, 0, 0), 0.2f));
  EXPECT_TRUE(nearRot(leg.localRotation(), Quat::euler(0, 0, 15), 0.2f));
  EXPECT_TRUE(near(leg.localPosition(), {0, -1, 0}, 1e-5f));
}

TEST(AnimatorStates, ADisabledAnimatorStopsPosingAndResumesWhereItWas) {
  World w(quarterSecondFrames());
  Rider r(w, swingClip(false));
  w.runFrames(2);
  r.anim->setEnabled(false);
  // A yaw the clip never produces, so a write by the disabled animator would be noticed.
  r.arm->setLocalRotation(Quat::euler(0, 33, 0));
  w.runFrames(3);
  EXPECT_TRUE(nearRot(r.arm->localRotation(), Quat::euler(0, 33, 0), 0.01f));
  EXPECT_FLOAT_EQ(r.anim->normalizedTime(), 0.5f);
  r.anim->setEnabled(true);
  // Time stood at 0.5 s while disabled, so this frame samples 0.75 s and gives 67.5 degrees. Had
  // it run on through the three frames, the clip would be past its end and show 90.
  w.frame();
  EXPECT_TRUE(nearRot(r.arm->localRotation(), Quat::euler(67.5f, 0, 0), 0.3f));
  r.root->setActive(false);
  r.arm->setLocalRotation(Quat::euler(0, 33, 0));
  w.frame();
  EXPECT_TRUE(nearRot(r.arm->localRotation(), Quat::euler(0, 33, 0), 0.01f))
      << "an inactive object is not posed either";
}

TEST(AnimatorParameters, WrongNamesAndTypesAreErrors) {
  World w;
  Rider r(w, kStates);
  // The calls return different result types, so each one hands its message out through the string
  // and returns only whether it succeeded. Types are not converted: an int parameter refuses
  // setFloat. A trigger refuses setBool even though getBool may read it.
  const struct {
    std::function<bool(Animator&, std::string&)> call;
    const char* fragment;
  } cases[] = {
      {[](Animator& a, std::string& e) {
         auto x = a.setFloat("nope", 1);
         e = x.error();
         return x.ok();
       },
       "no parameter \"nope\""},
      {[](Animator& a, std::string& e) {
         auto x = a.setFloat("gear", 1);
         e = x.error();
         return x.ok();
       },
       "\"gear\" is an int parameter"},
      {[](Animator& a, std::string& e) {
         auto x = a.setInt("speed", 1);
         e = x.error();
         return x.ok();
       },
       "\"speed\" is a float parameter"},
      {[](Animator& a, std::string& e) {
         auto x = a.setBool("jump", true);
         e = x.error();
         return x.ok();
       },
       "\"jump\" is a trigger parameter"},
      {[](Animator& a, std::string& e) {
         auto x = a.setTrigger("on");
         e = x.error();
         return x.ok();
       },
       "\"on\" is a bool parameter"},
      {[](Animator& a, std::string& e) {
         auto x = a.getFloat("on");
         e = x.error();
         return x.ok();
       },
       "\"on\" is a bool parameter"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(c.call(*r.anim, error)) << c.fragment;
    EXPECT_NE(error.find(c.fragment), std::string::npos) << error;
  }
  // This also shows that the refused setFloat on "gear" above changed nothing.
  EXPECT_EQ(r.anim->getInt("gear").value(), 0) << "defaults apply";
  ASSERT_TRUE(r.anim->setFloat("speed", 2.5f).ok());
  EXPECT_EQ(r.anim->getFloat("speed").value(), 2.5f);
}

TEST(AnimatorContent, BadControllersAreRefusedWithTheFieldAndReason) {
  // A valid clips block without its outer braces, to be joined into the texts below, so that a
  // refusal comes from the one field a case gets wrong.
  const char* okClip = R"("clips": {"a": {"bones": {"Arm": {"rotation": [[0, 0, 0, 0]]}}}})";
  // Each fragment names the path of the field at fault, with its index inside arrays. A rotation
  // key of three numbers is one short of a time and three angles, a bool cannot be compared with
  // "greater", and a blend refuses an int parameter.
  const struct {
    std::string text;
    const char* fragment;
  } cases[] = {
      {"{", "test.json: not valid JSON"},
      {std::string("{") + okClip + "}", "test.json: states"},
      {R"({"clips": {"a": {"bones": {"Arm": {"rotation": [[0, 1, 2]]}}}}, "states": [{"name": "S", "clip": "a"}]})",
       "clips.a.bones.Arm.rotation[0]"},
      {R"({"clips": {"a": {"bones": {"Arm": {}}}}, "states": [{"name": "S", "clip": "a"}]})",
       "clips.a.bones.Arm: the track keys nothing"},
      {std::string("{") + okClip + R"(, "states": [{"name": "S", "clip": "b"}]})",
       "states[0].clip: unknown clip \"b\""},
      {std::string("{") + okClip +
           R"(, "states": [{"name": "S", "clip": "a"}], "transitions": [{"from": "S", "to": "T"}]})",
       "transitions[0].to: unknown state \"T\""},
      {std::string(R"({"parameters": [{"name": "on", "type": "bool"}], )") + okClip +
           R"(, "states": [{"name": "S", "clip": "a"}], "transitions": [{"from": "S", "to": "S",
              "conditions": [{"parameter": "on", "op": "greater", "value": 1}]}]})",
       "transitions[0].conditions[0].op"},
      {std::string("{") + okClip +
           R"(, "states": [{"name": "S", "clip": "a"}], "transitions": [{"from": "S", "to": "S",
              "conditions": [{"parameter": "ghost"}]}]})",
       "unknown parameter \"ghost\""},
      {std::string(R"({"parameters": [{"name": "n", "type": "int"}], )") + okClip +
           R"(, "states": [{"name": "S", "blend": {"parameter": "n", "clips": [{"clip": "a", "threshold": 0}]}}]})",
       "states[0].blend.parameter"},
      {std::string(R"({"parameters": [{"name": "x", "type": "double"}], )") + okClip +
           R"(, "states": [{"name": "S", "clip": "a"}]})",
       "parameters[0].type"},
      {std::string("{") + okClip + R"(, "states": [{"name": "S", "clip": "a"}], "default": "Z"})",
       "default: unknown state"},
  };
  for (const auto& c : cases) {
    auto r = parseController(c.text, "test.json", {});
    ASSERT_FALSE(r.ok()) << c.fragment;
    EXPECT_NE(r.error().find(c.fragment), std::string::npos) << r.error();
    // rfind from position 0 can match only at the very start, so this checks that the message
    // begins with the file name.
    EXPECT_EQ(r.error().rfind("test.json: ", 0), 0u) << r.error();
  }
}

TEST(AnimatorContent, ControllerAndClipFilesLoadOnceAndBadOnesLeaveTheAnimatorIdle) {
  test::ContentDir dir;
  std::filesystem::create_directories(dir.root / "anim" / "rider");
  // The two names are looked up under "anim" with ".json" added: controller "rider" is
  // anim/rider.json, and its clip "rider/lean" is anim/rider/lean.json.
  dir.write("anim/rider.json", R"({"clips": {"lean": "rider/lean"},
                                   "states": [{"name": "Lean", "clip": "lean"}]})");
  dir.write(
      "anim/rider/lean.json",
      R"({"bones": {"Arm": {"rotation": [[0, 0, 0, 0], [1, 0, 0, 30]]}, "Ghost": {"rotation": [[0, 1, 0, 0]]}}})");
  World w(test::optionsFor(dir));
  // The text below names its components by type, so the animation types are registered before it
  // is instantiated.
  registerAnimTypes(w.types());
  auto loaded = w.content().instantiateText(R"([
    {"name": "A", "components": [{"type": "Animator", "controller": "rider"}], "children": [{"name": "Arm"}]},
    {"name": "B", "components": [{"type": "Animator", "controller": "rider"}], "children": [{"name": "Arm"}]},
    {"name": "C", "components": [{"type": "Animator", "controller": "nope"}], "children": [{"name": "Arm"}]}])",
                                            "riders.json", nullptr);
  ASSERT_TRUE(loaded.ok()) << loaded.error().front().describe();
  const auto& riders = loaded.value();
  ASSERT_EQ(riders.size(), 3u);
  auto* a = riders[0]->getComponent<Animator>();
  auto* b = riders[1]->getComponent<Animator>();
  auto* c = riders[2]->getComponent<Animator>();
  ASSERT_NE(a->controllerData(), nullptr);
  // The same pointer, not just equal content: both riders share one loaded controller.
  EXPECT_EQ(a->controllerData(), b->controllerData());
  // A controller file that cannot be read does not fail the load. The rider is made, its animator
  // has no controller, and the reason goes to the log.
  EXPECT_EQ(c->controllerData(), nullptr);
  EXPECT_TRUE(w.log().contains("anim/nope.json: cannot be read", LogLevel::Error));
  // This runs past the last key at 1, and the clip holds its 30 degrees there.
  w.runFor(2);
  EXPECT_TRUE(nearRot(riders[0]->findChild("Arm")->transform().localRotation(),
                      Quat::euler(0, 0, 30), 0.3f));
  // Tolerance 0: an animator without a controller must not write to the bone at all.
  EXPECT_TRUE(
      nearRot(riders[2]->findChild("Arm")->transform().localRotation(), Quat::identity(), 0));
  // The track for a bone the riders do not have is only a warning; the Arm track in the same clip
  // played, as checked above.
  EXPECT_TRUE(w.log().contains("no bone \"Ghost\"", LogLevel::Warning));
}

}  // namespace
}  // namespace motorua
