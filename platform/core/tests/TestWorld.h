#pragma once
// Shared fixtures for the engine core tests: a component that records its calls, and a
// content folder written on the fly.

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/core/World.h"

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

/// A temporary content root with build.json, scenes/ and templates/.
class ContentDir {
 public:
  ContentDir() {
    root = std::filesystem::temp_directory_path() /
           ("motorua-content-" + std::to_string(::getpid()) + "-" + std::to_string(counter()++));
    std::filesystem::create_directories(root / "scenes");
    std::filesystem::create_directories(root / "templates");
  }
  ~ContentDir() { std::filesystem::remove_all(root); }
  void write(const std::string& rel, const std::string& text) const {
    std::ofstream(root / rel) << text;
  }
  std::string path() const { return root.string(); }
  std::filesystem::path root;

 private:
  static int& counter() {
    static int n = 0;
    return n;
  }
};

inline WorldOptions optionsFor(const ContentDir& dir) {
  WorldOptions o;
  o.contentRoot = dir.path();
  return o;
}

}  // namespace motorua::test
