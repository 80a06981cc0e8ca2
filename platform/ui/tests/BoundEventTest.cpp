/*
 * Checks how bound events call component methods, both through bindings written in scene JSON and
 * through listeners added in code. The fixture registers a Counter component whose methods write a
 * line to the shared journal, so each test compares the exact calls and their order. Scene tests
 * load a panel, queue a scripted click or slide by path and run one frame, since the action is
 * dispatched only then. The last test invokes events directly, without a frame.
 */
#include <gtest/gtest.h>

#include "platform/core/Content.h"
#include "platform/ui/Slider.h"
#include "testkit/Ui.h"

namespace motorua::test {
namespace {

/// A game component with methods that scenes bind to.
class Counter : public Component {
 public:
  // Static because content creates Counters by type name, which leaves no place to hand them a
  // journal. The fixture's constructor must set it before any Counter method runs.
  static inline std::vector<std::string>* journal = nullptr;
  std::string name = "counter";
  void reflect(Reflector& r) override { r.field("name", name); }
  void add(int n) { note("add " + std::to_string(n)); }
  void ping() { note("ping"); }
  void rename(std::string s) { note("rename " + s); }
  void level(float f) { note("level " + std::to_string(f)); }
  // Dereferences its argument unchecked, so a binding whose object is unset has to be stopped
  // before the call.
  void show(GameObject* go) { note("show " + go->path()); }
  // Dereferences an empty reference on purpose, to raise the MissingReference error that the
  // broken bindings test looks for in the log.
  void fail() { Ref<GameObject>().deref(); }
  void note(const std::string& s) { journal->push_back(name + ": " + s); }
};

class BoundEvents : public UiFixture {
 protected:
  BoundEvents() {
    Counter::journal = &journal;
    auto& t = world.types();
    t.add<Counter>("Counter");
    // Scenes bind by these strings and not by the C++ names, so "Add" in the JSON reaches add.
    t.method("Counter", "Add", &Counter::add);
    t.method("Counter", "Ping", &Counter::ping);
    t.method("Counter", "Rename", &Counter::rename);
    t.method("Counter", "Level", &Counter::level);
    t.method("Counter", "Show", &Counter::show);
    t.method("Counter", "Fail", &Counter::fail);
  }
  GameObject* load(const std::string& json) {
    auto made = world.content().instantiateText(json, "ui.json", nullptr);
    if (!made) {
      // Reports each content error as a test failure and returns null, so the caller's ASSERT
      // stops the test.
      for (auto& e : made.error()) ADD_FAILURE() << e.describe();
      return nullptr;
    }
    return made->empty() ? nullptr : made->front();
  }
};

// Go has four bindings: one with an int, one without an argument, one that calls into the inactive
// Hidden, and one that passes Hidden as an object. Volume binds Level twice, once open to the
// event's value and once with a constant 0.5.
constexpr const char* kPanel = R"({"name": "HUD", "components": [{"type": "Canvas"}],
  "children": [
    {"name": "Target", "components": [{"type": "Counter", "name": "target"}]},
    {"name": "Hidden", "active": false, "components": [{"type": "Counter", "name": "hidden"}]},
    {"name": "Go", "components": [{"type": "RectTransform"}, {"type": "Button", "onClick": [
      {"target": "Target", "component": "Counter", "method": "Add", "argType": "int", "int": 5},
      {"target": "Target", "component": "Counter", "method": "Ping"},
      {"target": "Hidden", "component": "Counter", "method": "Rename", "argType": "string",
       "string": "Tráfego"},
      {"target": "Target", "component": "Counter", "method": "Show", "argType": "object",
       "object": "Hidden"}
    ]}]},
    {"name": "Volume", "components": [{"type": "RectTransform"}, {"type": "Slider",
      "minValue": -80, "maxValue": 0, "onValueChanged": [
      {"target": "Target", "component": "Counter", "method": "Level"},
      {"target": "Target", "component": "Counter", "method": "Level", "argType": "float",
       "float": 0.5}
    ]}]}
  ]})";

TEST_F(BoundEvents, SceneBindingsReachComponentMethodsWithTheirArguments) {
  GameObject* hud = load(kPanel);
  ASSERT_TRUE(hud);
  auto* counter = hud->findChild("Target")->getComponent<Counter>();
  // Added after loading, so ping shows up twice in the journal: second from the scene binding and
  // last from this listener.
  hud->findChild("Go")->getComponent<Button>()->onClick.addListener(*counter, &Counter::ping);
  ASSERT_TRUE(ui.click("HUD/Go").ok());
  world.frame();
  EXPECT_EQ(take(), (Journal{"target: add 5", "target: ping", "hidden: rename Tráfego",
                             "target: show HUD/Hidden", "target: ping"}))
      << "bound calls in binding order, then listeners; inactive targets are callable";

  // Without a constant argument a bound method gets the event's value.
  ASSERT_TRUE(ui.slide("HUD/Volume", -20.25f).ok());
  // The value lies within -80 to 0 and so passes unclamped, and the slider calls both bindings
  // with it. The second keeps its own constant.
  world.frame();
  EXPECT_EQ(take(), (Journal{"target: level -20.250000", "target: level 0.500000"}));
}

// Five bindings fail, each in its own way: a method that throws up an error, an unknown method, a
// missing component, an unknown argument type and an unset object. The valid Ping stands last, so
// it runs only if none of them ends the invocation.
TEST_F(BoundEvents, BrokenBindingsAreLoggedAndTheNextCallStillRuns) {
  GameObject* hud = load(R"({"name": "HUD", "components": [{"type": "Canvas"}], "children": [
    {"name": "Target", "components": [{"type": "Counter"}]},
    {"name": "Plain"},
    {"name": "Go", "components": [{"type": "RectTransform"}, {"type": "Button", "onClick": [
      {"target": "Target", "component": "Counter", "method": "Fail"},
      {"target": "Target", "component": "Counter", "method": "Vanish"},
      {"target": "Plain", "component": "Counter", "method": "Ping"},
      {"target": "Target", "component": "Counter", "method": "Add", "argType": "long"},
      {"target": "Target", "component": "Counter", "method": "Show", "argType": "object"},
      {"target": "Target", "component": "Counter", "method": "Ping"}
    ]}]}]})");
  ASSERT_TRUE(hud);
  ASSERT_TRUE(ui.click("HUD/Go").ok());
  world.frame();
  // Add and Show would each have left a line too, so a single entry proves that their bad
  // arguments kept them from being called.
  EXPECT_EQ(take(), (Journal{"counter: ping"}));
  const Log& log = world.log();
  EXPECT_TRUE(log.contains("MissingReference", LogLevel::Error));
  EXPECT_TRUE(log.contains("no bindable method Counter.Vanish", LogLevel::Error));
  EXPECT_TRUE(log.contains("'HUD/Plain' has no Counter", LogLevel::Error));
  EXPECT_TRUE(log.contains("unknown argType \"long\"", LogLevel::Error));
  EXPECT_TRUE(log.contains("the object passed to Counter.Show is unset", LogLevel::Error));
}

TEST_F(BoundEvents, CopiesCallTheirOwnComponents) {
  GameObject* hud = load(kPanel);
  ASSERT_TRUE(hud);
  // The targets are relative to the panel. The copy's bindings must therefore lead to the copy's
  // own Target and Hidden, which the new names make visible in the journal.
  auto copy = world.instantiate(*hud);
  ASSERT_TRUE(copy.ok());
  (*copy)->setName("Copy");
  (*copy)->findChild("Target")->getComponent<Counter>()->name = "copy";
  ASSERT_TRUE(ui.click("Copy/Go").ok());
  world.frame();
  // Four calls, one for each scene binding; this test adds no listener. An entry from the original
  // panel would start with "target" instead of "copy".
  ASSERT_EQ(journal.size(), 4u);
  EXPECT_EQ(journal.front(), "copy: add 5");
  EXPECT_EQ(journal.back(), "copy: show Copy/Hidden") << "an object argument points into the copy";
}

TEST_F(BoundEvents, ListenersAddedAndRemovedAtRunTime) {
  GameObject& a = world.createObject("A");
  GameObject& b = world.createObject("B");
  Counter& ca = a.addComponent<Counter>();
  Counter& cb = b.addComponent<Counter>();
  ca.name = "a";
  cb.name = "b";
  BoundEvent<> ev;
  ev.addListener(ca, &Counter::ping);
  ev.addListener(cb, &Counter::ping);
  // A free function has no owner and method to be found by, so its id is kept for the removal.
  auto id = ev.addListener([&] { journal.push_back("free"); });
  ev.addListener(ca, &Counter::ping);
  ev.invoke(world, nullptr);
  // The same owner and method may be registered twice and is then called twice, each time at its
  // own place in the order.
  EXPECT_EQ(take(), (Journal{"a: ping", "b: ping", "free", "a: ping"}));

  ev.removeListener(ca, &Counter::ping);  // every registration of the pair
  ev.removeListener(id);
  ev.invoke(world, nullptr);
  EXPECT_EQ(take(), (Journal{"b: ping"}));

  // A listener that removes another and adds one during the call.
  BoundEvent<int> counted;
  // Declared ahead so that the first listener can capture it by reference; the real id is assigned
  // once the second one is added.
  BoundEvent<int>::Id second = 0;
  counted.addListener([&](int n) {
    journal.push_back("first " + std::to_string(n));
    counted.removeListener(second);
    counted.addListener([&](int) { journal.push_back("late"); });
  });
  second = counted.addListener([&](int) { journal.push_back("second"); });
  counted.invoke(world, nullptr, 3);
  // The second listener is removed before its turn and is skipped in the same call. The one added
  // meanwhile waits for the next invocation.
  EXPECT_EQ(take(), (Journal{"first 3"}));
  counted.invoke(world, nullptr, 4);
  // Only the listener added during the first call runs here; the one added in this call has to
  // wait again. Removing an id that is already gone does nothing.
  EXPECT_EQ(take(), (Journal{"first 4", "late"}));

  // A destroyed owner's listener is skipped from the destroy call on.
  world.destroy(b);
  // No frame has run since the destroy call, so the skip cannot depend on end-of-frame cleanup. B
  // held the last registration, hence the count of 0.
  ev.invoke(world, nullptr);
  EXPECT_TRUE(take().empty());
  EXPECT_EQ(ev.listenerCount(), 0u);
}

}  // namespace
}  // namespace motorua::test
