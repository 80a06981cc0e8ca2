/*
 * Builds objects from JSON in a content folder of the fixture's own and checks the live result:
 * references, field values, variants, scene loads and the errors of refused content. The fixture
 * writes the shared templates and scenes, then makes a World over that folder and registers the
 * component types before a test builds anything. Tests may write further files through dir
 * afterwards, and they judge the outcome by the returned objects or errors, the World's roots, or
 * its log. The name check at ContentNames needs no World and calls contentNameProblem() directly.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/core/Content.h"
#include "platform/core/tests/TestWorld.h"
#include "platform/math/Curve.h"

namespace motorua {
namespace {

using test::ContentDir;
using test::Recorder;

// A record nested in a component, the way tuning records are.
struct Tuning {
  float torque = 0;
  int gears = 0;
  AnimationCurve curve;
  std::vector<float> ratios;
  // The names given here are both the JSON keys and the steps of a field path: gears is
  // "tuning.gears" for readField() and "Tuned.tuning.gears" in an error.
  void reflect(Reflector& r) {
    r.field("torque", torque);
    r.field("gears", gears);
    r.field("curve", curve);
    r.field("ratios", ratios);
  }
};

// Carries the kinds of field the loader has to fill: a nested record, a vector, a colour, a
// template id and a reference. In JSON the pivot is the path of an object, and the reference lands
// on that object's Transform.
class Tuned : public Component {
 public:
  Tuning tuning;
  Vec3 offset;
  Color tint;
  TemplateRef spawn;
  Ref<Transform> pivot;
  void reflect(Reflector& r) override {
    r.field("tuning", tuning);
    r.field("offset", offset);
    r.field("tint", tint);
    r.field("spawn", spawn);
    r.field("pivot", pivot);
  }
};

// dir is declared before w, so the World is destroyed first and its content folder outlives it.
struct ContentFixture : ::testing::Test {
  ContentDir dir;
  std::unique_ptr<World> w;
  void SetUp() override {
    // The position in this list is the build index: "Game" is 2, "One" is 3 and "Two" is 4, and
    // the scene tests rely on these numbers. "Broken" is not listed, yet loadSceneNow() takes it
    // by name.
    dir.write("build.json", R"({"scenes": ["Loading", "Menu", "Game", "One", "Two"]})");
    // Paths start at the template's root, not at the object that holds the component, so "." in
    // the Wheel's Recorder means the Pair root. The same path "Wheel" gives the object for "other"
    // and that object's Recorder for "peer", depending on the field's type.
    dir.write("templates/Pair.json", R"({
      "name": "Pair", "tag": "Moto",
      "components": [{"type": "Recorder", "label": "root", "other": "Wheel", "peer": "Wheel"}],
      "children": [{"name": "Wheel", "position": [0, 0.5, 1],
                    "components": [{"type": "Recorder", "label": "wheel", "other": "."}]}]
    })");
    // Three roots, one of them placed from a template. Ground's path "Keeper" names another root
    // of the same scene.
    dir.write("scenes/One.json", R"({"objects": [
      {"name": "Keeper", "components": [{"type": "Recorder", "label": "keeper"}]},
      {"name": "Ground", "components": [{"type": "Recorder", "label": "ground", "other": "Keeper"}]},
      {"template": "Pair", "name": "Bike", "position": [5, 0, 0]}
    ]})");
    // The root gets Pair's Recorder first and this one second. "Wheel" is found among what Pair
    // made, and "peer": "." resolves to the first Recorder on the root, not to the one holding the
    // field.
    dir.write("templates/Tandem.json", R"({
      "template": "Pair", "name": "Tandem",
      "components": [{"type": "Recorder", "label": "tandem", "other": "Wheel", "peer": "."}],
      "children": [{"name": "Sidecar", "components": [{"type": "Recorder", "label": "sidecar",
                                                       "other": "."}]}]
    })");
    dir.write("scenes/Two.json", R"({"objects": [{"name": "Second"}]})");
    // Bike is sound and Ground is not, since speed must be a number, so a refused load has a good
    // object to take back as well.
    dir.write("scenes/Broken.json", R"({"objects": [
      {"template": "Pair", "name": "Bike"},
      {"name": "Ground", "components": [{"type": "Recorder", "speed": "fast"}]}
    ]})");
    w = std::make_unique<World>(test::optionsFor(dir));
    // Content can name only registered types; others are refused as "unknown component type", so
    // this comes before the first build.
    w->types().add<Recorder>("Recorder");
    w->types().add<Tuned>("Tuned");
  }
};

TEST_F(ContentFixture, TemplateReferencesPointIntoEachCopy) {
  auto a = w->instantiate(TemplateRef{"Pair"});
  auto b = w->instantiate(TemplateRef{"Pair"}, {3, 0, 0}, Quat::identity());
  ASSERT_TRUE(a.ok()) << a.error();
  ASSERT_TRUE(b.ok()) << b.error();
  auto* ra = a.value()->getComponent<Recorder>();
  auto* rb = b.value()->getComponent<Recorder>();
  EXPECT_EQ(ra->other.get(), a.value()->findChild("Wheel"));
  EXPECT_EQ(rb->other.get(), b.value()->findChild("Wheel"));
  EXPECT_EQ(rb->peer.get(), b.value()->findChild("Wheel")->getComponent<Recorder>());
  EXPECT_EQ(b.value()->findChild("Wheel")->getComponent<Recorder>()->other.get(), b.value());
  // The Wheel's own x is 0, so the 3 comes from the position passed to instantiate().
  EXPECT_NEAR(b.value()->findChild("Wheel")->transform().position().x, 3, 1e-6);
}

TEST_F(ContentFixture, TemplateBuiltOnAnotherIsOneRootWithPathsFromIt) {
  size_t builds = 0, roots = 0;
  // Both counters add up over all calls, so a separate report for the inner Pair would raise
  // builds to 2, and a root listed twice would raise roots to 2.
  w->content().addBuildListener([&](const BuiltObjects& b) {
    ++builds;
    roots += b.roots.size();
  });
  std::vector<std::string> journal;
  auto made = w->instantiate(TemplateRef{"Tandem"});
  ASSERT_TRUE(made.ok()) << made.error();
  GameObject* root = made.value();
  EXPECT_EQ(builds, 1u);
  EXPECT_EQ(roots, 1u) << "the inner template's root is listed once";
  EXPECT_EQ(root->name(), "Tandem");
  auto recorders = root->getComponents<Recorder>();
  ASSERT_EQ(recorders.size(), 2u);
  EXPECT_EQ(recorders[1]->other.get(), root->findChild("Wheel"));
  EXPECT_EQ(recorders[1]->peer.get(), recorders[0]);
  EXPECT_EQ(root->findChild("Sidecar")->getComponent<Recorder>()->other.get(), root);
}

TEST_F(ContentFixture, ARootPathInANestedTemplateReachesTheTemplateItSitsIn) {
  // The leading slash makes "/Seat" start at the template that Rack is placed in, while "Hook"
  // starts at Rack's own root.
  dir.write("templates/Rack.json", R"({"name": "Rack",
    "components": [{"type": "Recorder", "label": "rack", "other": "/Seat", "peer": "Hook"}],
    "children": [{"name": "Hook", "components": [{"type": "Recorder", "label": "hook"}]}]})");
  dir.write("templates/Carrier.json", R"({"name": "Carrier",
    "children": [{"name": "Seat"}, {"template": "Rack"}]})");
  // Holds a Rack but no Seat, so "/Seat" finds nothing and the whole build is refused. Rack
  // therefore builds only inside a template that offers a Seat.
  dir.write("templates/Dangling.json", R"({"name": "Dangling",
    "children": [{"template": "Rack"}]})");
  auto made = w->instantiate(TemplateRef{"Carrier"});
  ASSERT_TRUE(made.ok()) << made.error();
  auto* rack = made.value()->findChild("Rack")->getComponent<Recorder>();
  EXPECT_EQ(rack->other.get(), made.value()->findChild("Seat"));
  EXPECT_EQ(rack->peer.get(),
            made.value()->findChild("Rack")->findChild("Hook")->getComponent<Recorder>())
      << "other paths still start at the inner template's root";
  auto refused = w->instantiate(TemplateRef{"Dangling"});
  ASSERT_FALSE(refused.ok());
  EXPECT_NE(refused.error().find("/Seat"), std::string::npos) << refused.error();
}

TEST_F(ContentFixture, CloneOfALiveObjectRepointsInternalReferences) {
  auto a = w->instantiate(TemplateRef{"Pair"});
  ASSERT_TRUE(a.ok());
  auto& outside = w->createObject("Outside");
  // These three edits move the live object away from its template: one reference cleared, one
  // label changed, one reference led outside the tree. The copy must follow the live state, which
  // building Pair again would not.
  a.value()->findChild("Wheel")->getComponent<Recorder>()->peer.reset();
  a.value()->getComponent<Recorder>()->label = "changed at run time";
  a.value()->findChild("Wheel")->getComponent<Recorder>()->other = &outside;
  auto copy = w->instantiate(*a.value());
  ASSERT_TRUE(copy.ok());
  auto* rc = copy.value()->getComponent<Recorder>();
  EXPECT_EQ(rc->label, "changed at run time");
  EXPECT_EQ(rc->other.get(), copy.value()->findChild("Wheel"));
  EXPECT_EQ(copy.value()->findChild("Wheel")->getComponent<Recorder>()->other.get(), &outside)
      << "references leaving the copy stay as they were";
}

TEST_F(ContentFixture, FieldsOfEveryKindLoadAndReadBack) {
  // JSON has no number for infinity, so torque is written as the text "Infinity", and readField()
  // gives it back in quotes.
  auto loaded = w->content().instantiateText(R"({"name": "T", "children": [{"name": "Pivot"}],
    "components": [{"type": "Tuned", "offset": [1, 2, 3], "tint": "#FF000080", "spawn": "Pair",
      "pivot": "Pivot",
      "tuning": {"torque": "Infinity", "gears": 5, "ratios": [3, 2, 1],
                 "curve": {"keys": [[0, 0, 0, 0], [1, 10, 0, 0]], "postWrap": "clamp"}}}]})",
                                             "inline", nullptr);
  ASSERT_TRUE(loaded.ok()) << loaded.error().front().describe();
  const auto& made = loaded.value();
  ASSERT_EQ(made.size(), 1u);
  auto* t = made[0]->getComponent<Tuned>();
  EXPECT_EQ(t->tuning.gears, 5);
  EXPECT_TRUE(std::isinf(t->tuning.torque) && t->tuning.torque > 0);
  EXPECT_EQ(w->content().readField(*t, "tuning.torque").value(), "\"Infinity\"");
  EXPECT_EQ(t->tuning.ratios, (std::vector<float>{3, 2, 1}));
  // Halfway between the keys (0, 0) and (1, 10), which are alike in their other numbers, the curve
  // is at the mean, 5.
  EXPECT_FLOAT_EQ(t->tuning.curve.evaluate(0.5f), 5.0f);
  EXPECT_EQ(t->offset, (Vec3{1, 2, 3}));
  // The last two digits of "#FF000080" are the alpha: hex 80 is 128, and 128 / 255 is about 0.502.
  EXPECT_NEAR(t->tint.a, 128 / 255.0f, 1e-6);
  EXPECT_EQ(t->spawn.id, "Pair");
  EXPECT_EQ(t->pivot.get(), &made[0]->findChild("Pivot")->transform());
  auto gears = w->content().readField(*t, "tuning.gears");
  ASSERT_TRUE(gears.ok());
  EXPECT_EQ(gears.value(), "5");
  // A path may go on into a list by index, counted from 0: entry 2 of [3, 2, 1] is 1. Being a
  // float it reads back as "1.0", where the integer gears reads "5".
  EXPECT_EQ(w->content().readField(*t, "tuning.ratios.2").value(), "1.0");
  EXPECT_FALSE(w->content().readField(*t, "tuning.nothing").ok());
}

TEST_F(ContentFixture, ATemplatePlacedInactiveIsInactiveAllTheWayDown) {
  auto made = w->content().instantiateText(
      R"([{"template": "Pair", "name": "Off", "active": false}])", "off.json", nullptr);
  ASSERT_TRUE(made.ok());
  GameObject* off = made.value().front();
  GameObject* wheel = off->findChild("Wheel");
  EXPECT_FALSE(off->activeInHierarchy());
  EXPECT_TRUE(wheel->activeSelf());
  EXPECT_FALSE(wheel->activeInHierarchy()) << "the template's child hides with its root";
  // A component is created once its object is active in the hierarchy. The Wheel's own flag is on,
  // but its root is off, so creation waits for setActive(true) on the root.
  EXPECT_FALSE(wheel->getComponent<Recorder>()->created());
  off->setActive(true);
  EXPECT_TRUE(wheel->activeInHierarchy());
  EXPECT_TRUE(wheel->getComponent<Recorder>()->created());
}

// A variant changes fields of what its template made and leaves the rest as the template set it.
TEST_F(ContentFixture, OverridesChangeTheTemplatesComponentsInPlace) {
  dir.write("templates/Base.json", R"({"name": "Base",
    "components": [{"type": "Tuned", "tuning": {"torque": 10, "gears": 5, "ratios": [1, 2]},
                    "offset": [1, 2, 3]}],
    "children": [{"name": "Body", "tag": "Base",
                  "components": [{"type": "Tuned", "tint": [1, 0, 0, 1]}]}]})");
  // An entry without "object" addresses the root; the others find Body by path. A record is merged
  // field by field, so gears stays 5 while torque becomes 14, but a list is replaced whole: ratios
  // goes from [1, 2] to [3]. An entry that sets a tag stands apart from one that sets component
  // fields.
  dir.write("templates/Variant.json", R"({"template": "Base", "name": "Variant",
    "overrides": [{"type": "Tuned", "tuning": {"torque": 14, "ratios": [3]}},
                  {"object": "Body", "type": "Tuned", "tint": [0, 0, 1, 1], "pivot": "."},
                  {"object": "Body", "tag": "Variant"}]})");
  auto made = w->instantiate(TemplateRef{"Variant"});
  ASSERT_TRUE(made.ok()) << made.error();
  GameObject* root = made.value();
  auto tuned = root->getComponents<Tuned>();
  ASSERT_EQ(tuned.size(), 1u) << "an override adds no component";
  EXPECT_EQ(tuned[0]->tuning.torque, 14);
  EXPECT_EQ(tuned[0]->tuning.gears, 5) << "fields the override leaves out keep the template's";
  EXPECT_EQ(tuned[0]->tuning.ratios, std::vector<float>{3});
  EXPECT_EQ(tuned[0]->offset, (Vec3{1, 2, 3}));
  auto* body = root->findChild("Body")->getComponent<Tuned>();
  EXPECT_EQ(body->tint, (Color{0, 0, 1, 1}));
  EXPECT_EQ(body->pivot.get(), &root->transform()) << "paths start at the variant's root";
  EXPECT_EQ(body->gameObject().tag(), "Variant") << "an object's tag is overridden too";
  // The tag lookup must know the overridden tag alone. Body's template says "Base", and a leftover
  // under that name would be found by the next check. This has to run before the plain Base is
  // built below, which does bring a "Base" object.
  EXPECT_EQ(w->findWithTag("Variant"), &body->gameObject());
  EXPECT_EQ(w->findWithTag("Base"), nullptr);
  // The template itself is untouched by its variant.
  auto base = w->instantiate(TemplateRef{"Base"});
  ASSERT_TRUE(base.ok()) << base.error();
  EXPECT_EQ(base.value()->getComponent<Tuned>()->tuning.torque, 10);
  EXPECT_EQ(base.value()->findChild("Body")->tag(), "Base");
}

TEST_F(ContentFixture, BadContentIsRefusedNamingFilePathAndField) {
  struct Case {
    const char* json;
    const char* objectPath;
    // For a component this is its type and the path inside it, with a list index in brackets, as
    // in "Tuned.tuning.ratios[1]". For a fault in the object itself it is the bare key, such as
    // "position".
    const char* field;
    const char* reason;
  };
  const Case cases[] = {
      {R"({"name": "A", "components": [{"type": "Tuned", "offset": [1, 2]}]})", "A", "Tuned.offset",
       "expected [x, y, z]"},
      {R"({"name": "A", "children": [{"name": "B", "components": [{"type": "Tuned",
         "tuning": {"gears": 2.5}}]}]})",
       "A/B", "Tuned.tuning.gears", "expected an integer"},
      {R"({"name": "A", "components": [{"type": "Tuned", "tuning": {"torqe": 1}}]})", "A",
       "Tuned.tuning.torqe", "unknown field"},
      {R"({"name": "A", "components": [{"type": "Nope"}]})", "A", "Nope", "unknown component type"},
      {R"({"name": "A", "components": [{"type": "Tuned", "pivot": "Missing"}]})", "A",
       "Tuned.pivot", "no object at"},
      {R"({"name": "A", "components": [{"type": "Tuned", "tuning": {"ratios": [1, "x"]}}]})", "A",
       "Tuned.tuning.ratios[1]", "expected a number"},
      {R"({"name": "A", "components": [{"type": "Tuned", "tuning": {"curve": [[0]]}}]})", "A",
       "Tuned.tuning.curve", "a key is"},
      {R"({"name": "A", "position": "up"})", "A", "position", "expected an array"},
      {R"({"name": "A", "components": [{"type": "Tuned", "tuning": {"torque": "lots"}}]})", "A",
       "Tuned.tuning.torque", "expected a number"},
      {R"({"name": "A", "template": "../secrets"})", "A", "template", "not a template id"},
      {R"({"name": "A", "template": "Pair\u0000.json"})", "A", "template",
       "not a template id: \"Pair\\x00.json\""},
      {R"({"name": "A", "template": "/tmp/Pair"})", "A", "template", "not a template id"},
      {R"({"template": "Pair", "overrides": [{"type": "Tuned"}]})", "Pair", "overrides",
       "no Tuned component to override"},
      {R"({"template": "Pair", "overrides": [{"object": "Nope", "type": "Recorder"}]})", "Pair",
       "overrides", "no object \"Nope\""},
      {R"({"template": "Pair", "overrides": [{"type": "Recorder", "lable": "x"}]})", "Pair",
       "Recorder.lable", "unknown field"},
      {R"({"template": "Pair", "overrides": [{"label": "x"}]})", "Pair", "overrides",
       "needs the \"type\""},
      {R"({"template": "Pair", "overrides": [{"object": "Wheel", "tag": 3}]})", "Pair/Wheel",
       "overrides", "\"tag\" must be a text"},
      {R"({"template": "Pair", "overrides": [{"object": "Wheel", "tag": "T", "type": "Recorder"}]})",
       "Pair/Wheel", "overrides", "takes \"object\" and \"tag\" only"},
  };
  for (const Case& c : cases) {
    // Counted per case, because a refused build must remove whatever it made: with a fault in A/B,
    // the parent A must not stay as a root.
    size_t rootsBefore = w->roots().size();
    auto made = w->content().instantiateText(c.json, "bad.json", nullptr);
    ASSERT_FALSE(made.ok()) << c.json;
    EXPECT_EQ(w->roots().size(), rootsBefore) << "nothing half-built is left behind";
    const ContentErrors& errors = made.error();
    ASSERT_FALSE(errors.empty()) << c.json;
    // Only the first error is compared, so a text may report more than one.
    const ContentError& e = errors.front();
    EXPECT_EQ(e.file, "bad.json");
    if (c.objectPath[0]) {
      EXPECT_EQ(e.objectPath, c.objectPath) << c.json;
    }
    if (c.field[0]) {
      EXPECT_EQ(e.field, c.field) << c.json;
    }
    EXPECT_NE(e.reason.find(c.reason), std::string::npos) << e.describe();
  }
}

TEST_F(ContentFixture, TemplatesInsideThemselvesAreRefusedWithTheChain) {
  dir.write("templates/Self.json", R"({"name": "Self", "children": [{"template": "Self"},
                                                                    {"template": "Self"}]})");
  // Neither template names itself, so the loop shows only in the chain of templates being
  // expanded. The message lists that chain from the one asked for to the first repeat.
  dir.write("templates/Ping.json", R"({"name": "Ping", "children": [{"template": "Pong"}]})");
  dir.write("templates/Pong.json", R"({"name": "Pong", "children": [{"template": "Ping"}]})");
  const std::pair<const char*, const char*> cases[] = {
      {"Self", "a template inside itself: Self -> Self"},
      {"Ping", "a template inside itself: Ping -> Pong -> Ping"},
  };
  for (auto& [id, chain] : cases) {
    size_t roots = w->roots().size();
    auto r = w->instantiate(TemplateRef{id});
    ASSERT_FALSE(r.ok()) << id;
    EXPECT_NE(r.error().find(chain), std::string::npos) << r.error();
    EXPECT_EQ(w->roots().size(), roots);
  }
}

TEST_F(ContentFixture, ABuildThatMultipliesPastTheObjectCeilingIsRefused) {
  // Each level lists the next ten times: five levels make 111,111 objects.
  for (int level = 0; level < 5; ++level) {
    std::string children;
    for (int i = 0; i < 10; ++i)
      children +=
          std::string(i ? ", " : "") + "{\"template\": \"L" + std::to_string(level + 1) + "\"}";
    dir.write("templates/L" + std::to_string(level) + ".json",
              "{\"name\": \"L\", \"children\": [" + children + "]}");
  }
  // The leaf ends the nesting, so L0 is large but finite: 1 + 10 + 100 + 1000 + 10000 + 100000
  // objects. It is refused for its size, not as a loop.
  dir.write("templates/L5.json", R"({"name": "Leaf"})");
  // Stays far below the ceiling: 1 for this root, 1 for L3, 10 for L4 and 100 leaves make 112. It
  // shows that the same nested templates do build when there are few enough.
  dir.write("templates/L3Only.json", R"({"name": "Ok", "children": [{"template": "L3"}]})");
  auto ok = w->instantiate(TemplateRef{"L3Only"});
  ASSERT_TRUE(ok.ok()) << "112 objects build: " << ok.error();
  size_t roots = w->roots().size();
  auto r = w->instantiate(TemplateRef{"L0"});
  ASSERT_FALSE(r.ok());
  EXPECT_NE(r.error().find("more than 20000 objects in one build"), std::string::npos) << r.error();
  // A message without a line break holds a single error, although many nested templates were still
  // to be built when the ceiling was passed.
  EXPECT_EQ(r.error().find('\n'), std::string::npos) << "said once";
  EXPECT_EQ(w->roots().size(), roots);
}

TEST(ContentNames, OnlyNamesBelowTheContentRootPass) {
  // A null problem means that the name passes. Dots matter only when they fill a whole step of the
  // path, so "a..b" is fine while ".." and "a/./b" are not, and an empty step, as in "a//b" or
  // "a/", is refused too. The NUL case states its length, 10, because a view made from the plain
  // literal would end after "Moto".
  const std::pair<std::string_view, const char*> cases[] = {
      {"engine/idle.wav", nullptr},
      {"Moto", nullptr},
      {"a..b", nullptr},
      {"", "an empty name"},
      {std::string_view("Moto\0.json", 10), "a NUL byte in the name"},
      {"/etc/passwd", "an absolute path"},
      {"..", "a path that leaves its folder"},
      {"meshes/../../x", "a path that leaves its folder"},
      {"a//b", "a path that leaves its folder"},
      {"a/./b", "a path that leaves its folder"},
      {"a/", "a path that leaves its folder"},
      {"a\\..\\b", "a backslash in the name"},
  };
  for (auto& [name, problem] : cases) {
    const char* got = contentNameProblem(name);
    // EXPECT_STREQ takes two null pointers as equal and a null against a text as different, so one
    // line covers accepted and refused names.
    EXPECT_STREQ(got, problem) << name;
  }
}

TEST_F(ContentFixture, NotJsonAndMissingFilesAreRefused) {
  auto broken = w->content().instantiateText("{ nope", "broken.json", nullptr);
  ASSERT_FALSE(broken.ok());
  const ContentErrors& errors = broken.error();
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].file, "broken.json");
  // The id itself is well formed, so this fails only when its file is looked for, and the message
  // names that file.
  auto r = w->instantiate(TemplateRef{"Absent"});
  EXPECT_FALSE(r.ok());
  EXPECT_NE(r.error().find("Absent.json"), std::string::npos);
  EXPECT_NE(r.error().find("file not found"), std::string::npos);
}

TEST_F(ContentFixture, TextUnderAParentReturnsOnlyTheNewObjects) {
  GameObject& parent = w->createObject("Parent");
  w->createObject("Older", &parent);
  // The top level may be a list. The result then has one entry for each listed object, in the
  // order of the text, and "Older", already a child of the parent, must not slip in.
  auto loaded =
      w->content().instantiateText(R"([{"name": "A"}, {"name": "B"}])", "two.json", &parent);
  ASSERT_TRUE(loaded.ok());
  const auto& made = loaded.value();
  ASSERT_EQ(made.size(), 2u);
  EXPECT_EQ(made[0]->name(), "A");
  EXPECT_EQ(made[1]->name(), "B");
}

TEST_F(ContentFixture, SceneLoadIsDeferredAndKeepsPersistentObjects) {
  std::vector<std::string> journal;
  ASSERT_TRUE(w->loadSceneNow("One"));
  EXPECT_EQ(w->sceneIndex(), 3);
  GameObject* keeper = w->find("Keeper");
  ASSERT_NE(keeper, nullptr);
  w->markPersistent(*keeper);
  // A Ref tests false once its object is destroyed, so it can still be asked after the scene
  // change, when a raw pointer would dangle.
  Ref<GameObject> ground(w->find("Ground"));
  EXPECT_EQ(ground->getComponent<Recorder>()->other.get(), keeper);
  EXPECT_EQ(w->find("Bike/Wheel")->getComponent<Recorder>()->other.get(), w->find("Bike"));

  // Index 4 is "Two". The call only records the request; endOfFrame() carries it out after the
  // frame's callbacks, so Ground is still alive on the next line.
  w->loadScene(4);
  EXPECT_TRUE(ground) << "the load waits for the end of the frame";
  w->frame(0.02);
  EXPECT_FALSE(ground);
  EXPECT_EQ(w->sceneName(), "Two");
  EXPECT_NE(w->find("Keeper"), nullptr);
  EXPECT_NE(w->find("Second"), nullptr);
  // Keeper, marked persistent, and Second remain; Ground and Bike went with scene One.
  EXPECT_EQ(w->roots().size(), 2u);
}

TEST_F(ContentFixture, ARefusedSceneLeavesNothingBehind) {
  EXPECT_FALSE(w->loadSceneNow("Broken"));
  EXPECT_TRUE(w->roots().empty());
  EXPECT_TRUE(
      w->log().contains("Broken.json: Ground: Recorder.speed: expected a number", LogLevel::Error));
  // Runs a frame over what the refused load left, as a start or callback still queued for a
  // discarded object would be reached here.
  w->frame(0.02);
}

TEST_F(ContentFixture, EachBuiltRootIsListedOnce) {
  std::vector<size_t> counts;
  w->content().addBuildListener([&](const BuiltObjects& b) { counts.push_back(b.roots.size()); });
  ASSERT_TRUE(w->loadSceneNow("One"));
  // Keeper, Ground and Bike make three. The Wheel is a child and does not count, and Bike is not
  // listed again for being made from Pair.
  EXPECT_EQ(counts, (std::vector<size_t>{3}));
}

TEST_F(ContentFixture, UnknownSceneIsLoggedNotFatal) {
  w->loadScene(2);  // "Game" is listed but has no file here
  // A listed scene is accepted by loadScene(), so its missing file comes to light only when the
  // load is tried at the end of this frame.
  w->frame(0.02);
  EXPECT_TRUE(w->log().contains("Game.json: file not found", LogLevel::Error));
  // The list has five scenes, so this index is refused by the call itself, and the log is checked
  // without running a frame.
  w->loadScene(99);
  EXPECT_TRUE(w->log().contains("build index 99", LogLevel::Error));
}

}  // namespace
}  // namespace motorua
