#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

#include "platform/core/World.h"

namespace motorua {
namespace {

struct Marker : Component {
  int id = 0;
};

// Two roots; "Moto" on A/Child and B, "UI/UIMarcha" on A/Child/Deep.
struct Objects {
  World w;
  GameObject& a = w.createObject("A");
  GameObject& a1 = w.createObject("Child", &a);
  GameObject& a2 = w.createObject("Other", &a);
  GameObject& deep = w.createObject("Deep", &a1);
  GameObject& b = w.createObject("B");
  Objects() {
    a1.setTag("Moto");
    b.setTag("Moto");
    deep.setTag("UI/UIMarcha");
    a2.addComponent<Marker>().id = 2;
    deep.addComponent<Marker>().id = 3;
    b.addComponent<Marker>().id = 4;
  }
  std::uint64_t version = 0;
};

struct Scene : ::testing::Test, Objects {};

TEST_F(Scene, TagLookupsSeeActiveObjectsInHierarchyOrder) {
  EXPECT_EQ(w.findWithTag("Moto"), &a1);
  EXPECT_EQ(w.findAllWithTag("Moto"), (std::vector<GameObject*>{&a1, &b}));
  EXPECT_EQ(w.findWithTag("UI/UIMarcha"), &deep);
  a1.setActive(false);
  EXPECT_EQ(w.findWithTag("Moto"), &b);
  EXPECT_EQ(w.findWithTag("UI/UIMarcha"), nullptr) << "inside an inactive parent";
}

// Lookups skip the walk for a tag that no object carries; what objects gain, lose and take with
// them when destroyed must still be found or not.
TEST_F(Scene, TagLookupsFollowTagsGainedLostAndDestroyed) {
  EXPECT_EQ(w.findWithTag("Spawner"), nullptr);
  a2.setTag("Spawner");
  EXPECT_EQ(w.findWithTag("Spawner"), &a2) << "gained after the scene was built";
  a2.setTag("Moto");
  EXPECT_EQ(w.findWithTag("Spawner"), nullptr) << "lost";
  EXPECT_EQ(w.findAllWithTag("Moto"), (std::vector<GameObject*>{&a1, &a2, &b}));
  w.destroy(a);  // with Child and Other, two of the three "Moto"
  w.frame();
  EXPECT_EQ(w.findAllWithTag("Moto"), (std::vector<GameObject*>{&b}));
  w.destroy(b);
  w.frame();
  EXPECT_EQ(w.findWithTag("Moto"), nullptr);
  GameObject& again = w.createObject("Again");
  again.setTag("Moto");
  EXPECT_EQ(w.findWithTag("Moto"), &again) << "a tag used again after its last carrier went";
  GameObject& plain = w.createObject("Plain");
  EXPECT_EQ(w.findWithTag("Untagged"), &plain) << "the default tag is found too";
}

// A lookup by tag that found nothing is done again only once the version moved: it must move
// for everything that can change what such a lookup finds, and stays put for the rest, so that
// a scene's frames leave it alone.
TEST_F(Scene, TheTagsVersionMovesWhenWhatATagLookupFindsCanChange) {
  struct Case {
    const char* what;
    std::function<void(Objects&)> change;
    bool moves;
  };
  const Case cases[] = {
      {"a tag gained", [](Objects& s) { s.a2.setTag("Spawner"); }, true},
      {"a tag lost", [](Objects& s) { s.b.setTag("Untagged"); }, true},
      {"the same tag set again", [](Objects& s) { s.b.setTag("Moto"); }, false},
      {"a tagged object deactivated", [](Objects& s) { s.b.setActive(false); }, true},
      {"a tagged object deactivated with its parent", [](Objects& s) { s.a.setActive(false); },
       true},
      {"a tagged object activated",
       [](Objects& s) {
         s.b.setActive(false);
         s.version = s.w.tagsVersion();
         s.b.setActive(true);
       },
       true},
      {"a tagged object moved under an inactive parent",
       [](Objects& s) {
         s.a2.setActive(false);
         s.version = s.w.tagsVersion();
         s.b.transform().setParent(&s.a2.transform(), true);
       },
       true},
      {"a tagged object destroyed",
       [](Objects& s) {
         s.w.destroy(s.b);
         s.w.frame();
       },
       true},
      {"an untagged object made, moved, renamed, switched off and destroyed",
       [](Objects& s) {
         GameObject& plain = s.w.createObject("Plain", &s.a);
         plain.transform().setPosition({1, 2, 3});
         plain.setName("Renamed");
         plain.setActive(false);
         s.w.destroy(plain);
         s.w.frame();
       },
       false},
      {"frames of an unchanged scene", [](Objects& s) { s.w.runFrames(5); }, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Objects s;
    s.version = s.w.tagsVersion();
    k.change(s);
    EXPECT_EQ(s.w.tagsVersion() != s.version, k.moves);
  }
}

TEST_F(Scene, ComponentLookupsAndPaths) {
  EXPECT_EQ(a.getComponentInChildren<Marker>()->id, 3) << "depth-first: Child/Deep before Other";
  a1.setActive(false);
  EXPECT_EQ(a.getComponentInChildren<Marker>()->id, 2);
  EXPECT_EQ(a.getComponentInChildren<Marker>(true)->id, 3);
  EXPECT_EQ(a.getComponentsInChildren<Marker>(true).size(), 2u);
  EXPECT_EQ(deep.getComponentInParent<Marker>()->id, 3);
  EXPECT_EQ(a1.getComponentInParent<Marker>(), nullptr);
  EXPECT_EQ(w.findObjectOfType<Marker>()->id, 2);
  EXPECT_EQ(a.findChild("Other"), &a2);
  EXPECT_EQ(a.findChild("Deep"), nullptr) << "direct children only";
  EXPECT_EQ(a.transform().find("Child/Deep"), &deep.transform());
  EXPECT_EQ(deep.path(), "A/Child/Deep");
  EXPECT_EQ(w.find("A/Other"), &a2);
  EXPECT_EQ(w.find("A/Child/Deep"), nullptr) << "inactive";
}

}  // namespace
}  // namespace motorua
