#pragma once
// Shared fixtures for the engine core tests: a component that records its calls, and the kit's
// content folder written on the fly.

#include <string>
#include <vector>

#include "platform/core/World.h"
#include "testkit/Content.h"

namespace motorua::test {

/// Appends "<name>.<call>" to a shared journal for every lifecycle call.
class Recorder : public Component {
 public:
  std::vector<std::string>* journal = nullptr;
  std::string label;
  Ref<GameObject> other;
  Ref<Recorder> peer;
  float speed = 0;

  void reflect(Reflector& r) override {
    r.field("label", label);
    r.field("other", other);
    r.field("peer", peer);
    r.field("speed", speed);
  }
  void note(const char* what) {
    if (journal) journal->push_back(label + "." + what);
  }
  void onCreate() override { note("create"); }
  void onEnable() override { note("enable"); }
  void onStart() override { note("start"); }
  void onFrame() override { note("frame"); }
  void onPhysicsStep() override { note("step"); }
  void onAfterFrame() override { note("after"); }
  void onDisable() override { note("disable"); }
  void onDestroy() override { note("destroy"); }
};

}  // namespace motorua::test
