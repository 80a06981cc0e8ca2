#include <gtest/gtest.h>

#include "platform/core/World.h"

namespace motorua {
namespace {

struct Marker : Component {
  int id = 0;
};

struct Scene : ::testing::Test {
  World w;
  GameObject& a = w.createObject("A");
  GameObject& a1 = w.createObject("Child", &a);
  GameObject& a2 = w.createObject("Other", &a);
  GameObject& deep = w.createObject("Deep", &a1);
  GameObject& b = w.createObject("B");
  void SetUp() override {
    a1.setTag("Moto");
    b.setTag("Moto");
    deep.setTag("UI/UIMarcha");
    a2.addComponent<Marker>().id = 2;
    deep.addComponent<Marker>().id = 3;
    b.addComponent<Marker>().id = 4;
  }
};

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
