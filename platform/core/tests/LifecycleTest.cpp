#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "platform/core/tests/TestWorld.h"

namespace motorua {
namespace {

using test::Recorder;
using Journal = std::vector<std::string>;

Recorder& addRecorder(GameObject& go, Journal& j, std::string label) {
  auto c = std::make_shared<Recorder>();
  c->journal = &j;
  c->label = std::move(label);
  return static_cast<Recorder&>(go.attach(c));
}

TEST(Lifecycle, CallsComeInFrameOrder) {
  Journal j;  // outlives the World, whose teardown still reports
  World w;
  auto& go = w.createObject("A");
  addRecorder(go, j, "a");
  EXPECT_EQ(j, (Journal{"a.create", "a.enable"})) << "creation runs inside add-component";
  j.clear();
  // 0.02 s frames: exactly one physics step per frame.
  w.frame(0.02);
  EXPECT_EQ(j, (Journal{"a.start", "a.step", "a.frame", "a.after"}));
  j.clear();
  w.destroy(go);
  w.frame(0.02);
  EXPECT_EQ(j, (Journal{"a.disable", "a.destroy"})) << "no callbacks after the destroy call";
}

TEST(Lifecycle, WithinAPhaseComponentsRunInCreationOrder) {
  Journal j;  // outlives the World, whose teardown still reports
  World w;
  auto& b = w.createObject("B");
  auto& a = w.createObject("A");
  addRecorder(a, j, "first");
  addRecorder(b, j, "second");
  addRecorder(a, j, "third");
  j.clear();
  w.frame(0.0);
  EXPECT_EQ(j, (Journal{"first.start", "second.start", "third.start", "first.frame", "second.frame",
                        "third.frame", "first.after", "second.after", "third.after"}));
}

TEST(Lifecycle, PhysicsStepsFollowGameTime) {
  struct Case {
    double dt;
    int frames;
    int steps;
  };
  // 0.02 s steps of game time; a frame longer than 1/3 s is cut to 1/3 s.
  for (Case c : {Case{1.0 / 60, 60, 50}, Case{0.05, 4, 10}, Case{0.01, 3, 1}, Case{1.0, 1, 16}}) {
    Journal j;  // outlives the World, whose teardown still reports
    World w;
    addRecorder(w.createObject("A"), j, "a");
    for (int i = 0; i < c.frames; ++i) w.frame(c.dt);
    EXPECT_EQ(std::count(j.begin(), j.end(), "a.step"), c.steps) << "dt " << c.dt;
  }
}

TEST(Lifecycle, TimeScaleSlowsGameTimeAndSteps) {
  Journal j;  // outlives the World, whose teardown still reports
  World w;
  addRecorder(w.createObject("A"), j, "a");
  w.setTimeScale(0.5);
  for (int i = 0; i < 10; ++i) w.frame(0.02);
  EXPECT_NEAR(w.time(), 0.1, 1e-9);
  EXPECT_NEAR(w.realTime(), 0.2, 1e-9);
  EXPECT_EQ(std::count(j.begin(), j.end(), "a.step"), 5);
}

// The frame's loops pass over components whose type declares none of the callbacks they run;
// every type that declares one, itself or through a class between it and Component, and however
// it was made, is still called in creation order, also after a teardown closed the list's holes.
struct Quiet : Component {
  Journal* j = nullptr;
  void onStart() override { j->push_back("quiet.start"); }
};
struct Stepper : Component {
  Journal* j = nullptr;
  std::string label = "stepper";
  void onPhysicsStep() override { j->push_back(label + ".step"); }
};
struct InheritsStep : Stepper {};  // declares nothing itself
struct Framer : Component {
  Journal* j = nullptr;
  void onFrame() override { j->push_back("framer.frame"); }
  void onAfterFrame() override { j->push_back("framer.after"); }
};

TEST(Lifecycle, EveryDeclaredCallbackIsCalledAndOnlyThose) {
  Journal j;
  World w;
  w.types().add<InheritsStep>("InheritsStep");
  auto& doomed = w.createObject("Doomed");
  auto& go = w.createObject("A");
  for (int i = 0; i < 3; ++i) doomed.addComponent<Quiet>().j = &j;
  go.addComponent<Quiet>().j = &j;
  go.addComponent<Stepper>().j = &j;
  auto& made = static_cast<InheritsStep&>(go.attach(w.types().create("InheritsStep")));
  made.j = &j;
  made.label = "inherits";
  go.addComponent<Framer>().j = &j;
  auto& outside = static_cast<Stepper&>(go.attach(std::make_shared<Stepper>()));
  outside.j = &j;
  outside.label = "outside";
  w.frame(0.02);
  j.clear();
  w.destroy(doomed);  // its three components leave holes before the others
  w.frame(0.02);
  j.clear();
  go.addComponent<Stepper>().j = &j;  // after the holes were closed
  w.frame(0.02);
  EXPECT_EQ(j, (Journal{"stepper.step", "inherits.step", "outside.step", "stepper.step",
                        "framer.frame", "framer.after"}));
}

TEST(Lifecycle, CreationWaitsForFirstActivation) {
  Journal j;  // outlives the World, whose teardown still reports
  World w;
  auto& parent = w.createObject("P");
  parent.setActive(false);
  auto& child = w.createObject("C", &parent);
  auto& rec = addRecorder(child, j, "c");
  EXPECT_TRUE(j.empty());
  w.frame(0.02);
  EXPECT_TRUE(j.empty()) << "inactive objects get no calls";
  EXPECT_FALSE(rec.created());
  parent.setActive(true);
  EXPECT_EQ(j, (Journal{"c.create", "c.enable"}));
  j.clear();
  parent.setActive(false);
  EXPECT_EQ(j, (Journal{"c.disable"}));
  j.clear();
  parent.setActive(true);
  EXPECT_EQ(j, (Journal{"c.enable"})) << "creation runs once";
}

TEST(Lifecycle, DisabledComponentSkipsCallbacksButStartWaitsForEnable) {
  Journal j;  // outlives the World, whose teardown still reports
  World w;
  auto& go = w.createObject("A");
  auto& rec = addRecorder(go, j, "a");
  rec.setEnabled(false);
  j.clear();
  w.frame(0.02);
  EXPECT_TRUE(j.empty());
  rec.setEnabled(true);
  w.frame(0.02);
  EXPECT_EQ(j, (Journal{"a.enable", "a.start", "a.step", "a.frame", "a.after"}));
}

TEST(Lifecycle, DestroyReachesChildrenAndHandlesGoUnsetAtEndOfFrame) {
  Journal j;  // outlives the World, whose teardown still reports
  World w;
  auto& parent = w.createObject("P");
  auto& child = w.createObject("C", &parent);
  auto& rec = addRecorder(child, j, "c");
  Ref<GameObject> childRef(child);
  Ref<Recorder> recRef(rec);
  w.frame(0.02);
  j.clear();
  w.destroy(parent);
  EXPECT_TRUE(childRef) << "still there until the frame ends";
  w.frame(0.02);
  EXPECT_EQ(j, (Journal{"c.disable", "c.destroy"}));
  EXPECT_FALSE(childRef);
  EXPECT_FALSE(recRef);
  EXPECT_THROW((void)recRef->label, MissingReference);
  EXPECT_TRUE(w.roots().empty());
}

TEST(Lifecycle, DestroyingOneComponentKeepsTheObject) {
  Journal j;  // outlives the World, whose teardown still reports
  World w;
  auto& go = w.createObject("A");
  auto& a = addRecorder(go, j, "a");
  addRecorder(go, j, "b");
  w.frame(0.02);
  j.clear();
  w.destroy(a);
  w.frame(0.02);
  EXPECT_EQ(j, (Journal{"b.step", "b.frame", "b.after", "a.disable", "a.destroy"}));
  EXPECT_EQ(go.getComponents<Recorder>().size(), 1u);
}

// Notes at its disable and destroy whether the object it watches is still there.
class Watcher : public test::Recorder {
 public:
  Ref<GameObject> watched;
  void onDisable() override { note(watched ? "disable, watched set" : "disable, watched unset"); }
  void onDestroy() override { note(watched ? "destroy, watched set" : "destroy, watched unset"); }
};

// Two roots, the first with two children; each watches the object torn down just before it,
// or after it.
void buildWatchedScene(World& w, Journal& j) {
  auto watcher = [&](GameObject& go, std::string label, GameObject& watched) {
    auto c = std::make_shared<Watcher>();
    c->journal = &j;
    c->label = std::move(label);
    c->watched = &watched;
    go.attach(c);
  };
  GameObject& a = w.createObject("A");
  GameObject& a1 = w.createObject("A1", &a);
  GameObject& a2 = w.createObject("A2", &a);
  GameObject& b = w.createObject("B");
  watcher(a1, "a1", a2);
  watcher(a2, "a2", a1);
  watcher(a, "a", b);
  watcher(b, "b", a);
  addRecorder(b, j, "b'");
  w.frame(0.02);
  j.clear();
}

TEST(Lifecycle, ATeardownGoesChildrenFirstAndWhatWentIsUnsetForTheRest) {
  // Each object goes whole before the next: its components in order, handles to it unset at
  // once; a later sibling or root is still there.
  const Journal want{"a1.disable, watched set",
                     "a1.destroy, watched set",
                     "a2.disable, watched unset",
                     "a2.destroy, watched unset",
                     "a.disable, watched set",
                     "a.destroy, watched set",
                     "b.disable, watched unset",
                     "b.destroy, watched unset",
                     "b'.disable",
                     "b'.destroy"};
  struct Case {
    const char* what;
    std::function<void(std::unique_ptr<World>&)> tearDown;
  };
  const Case cases[] = {
      {"the World goes", [](auto& w) { w.reset(); }},
      {"a scene change", [](auto& w) { w->loadSceneNow("NoSuchScene"); }},
      {"both destroyed in one frame",
       [](auto& w) {
         w->destroy(*w->roots()[0]);
         w->destroy(*w->roots()[1]);
         w->frame(0.02);
       }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Journal j;
    auto w = std::make_unique<World>();
    buildWatchedScene(*w, j);
    k.tearDown(w);
    EXPECT_EQ(j, want);
    if (w) {
      EXPECT_TRUE(w->roots().empty());
      w->frame(0.02);
      EXPECT_EQ(j.size(), want.size()) << "nothing is called again";
    }
  }
}

// Destroys a component of another object when it goes itself.
class TakesAlong : public Component {
 public:
  Ref<test::Recorder> target;
  void onDestroy() override {
    if (target) world().destroy(*target);
  }
};

TEST(Lifecycle, AComponentQueuedByATeardownThatTakesItsObjectTooGoesOnce) {
  Journal j;  // outlives the World, whose teardown still reports
  World w;
  GameObject& first = w.createObject("First");
  GameObject& second = w.createObject("Second");
  auto& target = addRecorder(second, j, "s");
  first.addComponent<TakesAlong>().target = &target;
  w.frame(0.02);
  j.clear();
  // The scene change queues the second object's component, then tears that object down too.
  w.loadSceneNow("NoSuchScene");
  EXPECT_EQ(j, (Journal{"s.disable", "s.destroy"}));
  w.runFrames(3);
  EXPECT_EQ(j, (Journal{"s.disable", "s.destroy"})) << "the queued destroy finds nothing left";
}

// A missing reference skips the rest of that call only: the next component and the next
// frame still run.
class Dereferencer : public Component {
 public:
  Ref<GameObject> target;
  int reached = 0, after = 0;
  void onFrame() override {
    ++reached;
    target->setName("x");
    ++after;
  }
};

TEST(Lifecycle, MissingReferenceSkipsTheRestOfThatCallOnly) {
  Journal j;  // outlives the World, whose teardown still reports
  World w;
  auto& go = w.createObject("A");
  auto& d = go.addComponent<Dereferencer>();
  addRecorder(go, j, "next");
  w.frame(0.0);
  w.frame(0.0);
  EXPECT_EQ(d.reached, 2);
  EXPECT_EQ(d.after, 0);
  EXPECT_EQ(std::count(j.begin(), j.end(), "next.frame"), 2);
  ASSERT_EQ(w.log().entries().size(), 2u);
  EXPECT_EQ(w.log().entries()[0].level, LogLevel::Error);
  EXPECT_NE(w.log().entries()[0].text.find("MissingReference"), std::string::npos);
  EXPECT_NE(w.log().entries()[0].text.find("'A'"), std::string::npos);
}

TEST(Lifecycle, CheckedIndexThrowsMissingReference) {
  World w;
  auto& go = w.createObject("A");
  w.createObject("B", &go);
  EXPECT_EQ(go.child(0).name(), "B");
  EXPECT_THROW(go.child(1), MissingReference);
  EXPECT_THROW(go.child(-1), MissingReference);
  std::vector<int> v{1, 2};
  EXPECT_THROW(at(v, 2), MissingReference);
}

TEST(Lifecycle, TransformsComposeThroughParents) {
  World w;
  auto& p = w.createObject("P");
  auto& c = w.createObject("C", &p);
  p.transform().setPosition({1, 0, 0});
  p.transform().setRotation(Quat::euler(0, 90, 0));
  c.transform().setLocalPosition({0, 0, 2});
  // Forward of a parent turned 90 degrees about y is +x.
  Vec3 pos = c.transform().position();
  EXPECT_NEAR(pos.x, 3, 1e-5);
  EXPECT_NEAR(pos.z, 0, 1e-5);
  c.transform().setParent(nullptr, true);
  EXPECT_NEAR(c.transform().localPosition().x, 3, 1e-5) << "world pose kept";
  c.transform().setParent(&p.transform(), false);
  EXPECT_NEAR(c.transform().localPosition().x, 3, 1e-5) << "local values kept";
  p.transform().setParent(&c.transform());
  EXPECT_EQ(p.transform().parent(), nullptr) << "cycles refused";
}

// World values are kept between reads; every kind of write above a transform must reach it.
struct Pose {
  Vec3 position, scale;
  Quat rotation;
};
Pose composed(const Transform& t) {
  if (!t.parent()) return {t.localPosition(), t.localScale(), t.localRotation()};
  Pose p = composed(*t.parent());
  return {p.position + p.rotation * scale(p.scale, t.localPosition()),
          scale(p.scale, t.localScale()), p.rotation * t.localRotation()};
}

TEST(Lifecycle, WorldValuesFollowEveryWriteAboveThem) {
  struct Case {
    const char* what;
    std::function<void(Transform& a, Transform& b, Transform& c, Transform& d)> write;
  };
  const Case cases[] = {
      {"root moved",
       [](auto& a, auto&, auto&, auto&) {
         a.setPosition({4, 5, 6});
       }},
      {"root turned", [](auto& a, auto&, auto&, auto&) { a.setRotation(Quat::euler(10, 80, 0)); }},
      {"root scaled",
       [](auto& a, auto&, auto&, auto&) {
         a.setLocalScale({2, 1, 3});
       }},
      {"middle moved",
       [](auto&, auto& b, auto&, auto&) {
         b.setLocalPosition({0, 1, 0});
       }},
      {"middle posed by the physics write-back",
       [](auto&, auto& b, auto&, auto&) {
         b.setPoseSilently({7, 0, 1}, Quat::euler(0, 0, 30));
       }},
      {"middle moved to another root, then that root moved",
       [](auto&, auto& b, auto&, auto& d) {
         b.setParent(&d, false);
         d.setPosition({-3, 2, 0});
       }},
      {"leaf moved up to the root, local values kept",
       [](auto& a, auto&, auto& c, auto&) { c.setParent(&a, false); }},
      {"leaf made a root", [](auto&, auto&, auto& c, auto&) { c.setParent(nullptr, true); }},
      // The values below a root follow its writes by a count the root keeps: a moved subtree
      // must answer to its new root's count, not its old one's.
      {"middle moved to another root, read there, then that root moved",
       [](auto&, auto& b, auto& c, auto& d) {
         b.setParent(&d, false);
         (void)c.position();
         d.setPosition({-3, 2, 0});
       }},
      {"leaf made a root, read, then moved",
       [](auto&, auto&, auto& c, auto&) {
         c.setParent(nullptr, true);
         (void)c.position();
         c.setPosition({2, 2, 2});
       }},
      {"root put under another root, read, then the new root turned",
       [](auto& a, auto&, auto& c, auto& d) {
         a.setParent(&d, true);
         (void)c.position();
         d.setRotation(Quat::euler(0, 30, 0));
       }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    World w;
    Transform& a = w.createObject("A").transform();
    Transform& b = w.createObject("B", &a.gameObject()).transform();
    Transform& c = w.createObject("C", &b.gameObject()).transform();
    Transform& d = w.createObject("D").transform();
    a.setPosition({1, 0, 0});
    a.setRotation(Quat::euler(0, 90, 0));
    b.setLocalPosition({0, 0, 2});
    b.setLocalScale({1, 2, 1});
    c.setLocalPosition({1, 1, 1});
    c.setLocalRotation(Quat::euler(30, 0, 0));
    d.setRotation(Quat::euler(0, 0, 45));
    (void)c.position();  // read first, so the write finds the values derived
    k.write(a, b, c, d);
    Pose want = composed(c);
    EXPECT_EQ(c.position(), want.position);
    EXPECT_EQ(c.rotation(), want.rotation);
    EXPECT_EQ(c.lossyScale(), want.scale);
  }
}

}  // namespace
}  // namespace motorua
