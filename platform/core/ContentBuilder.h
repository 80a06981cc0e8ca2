#pragma once
// Builds object trees from content JSON. Internal to platform/core.

#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/core/Content.h"
#include "platform/core/JsonValues.h"

namespace motorua {

class Component;

/// The parsed-file cache and the build listeners of one Content.
struct Content::Impl {
  std::unordered_map<std::string, detail::json> cache;  // parsed files by path
  std::vector<std::pair<int, Content::BuildListener>> listeners;
  int lastListener = 0;
  const BuiltObjects* current = nullptr;
  std::vector<std::string> scenes;
  bool scenesRead = false;

  /// Tells the listeners, then runs `create` with the build marked as current.
  template <class F>
  void creating(const BuiltObjects& b, F&& create) {
    built(b);
    const BuiltObjects* outer = current;
    current = &b;
    create();
    current = outer;
  }
  void built(const BuiltObjects& b);
  /// A file's JSON, read once; refused when it is missing or not JSON.
  Result<const detail::json*, ContentError> read(const std::string& path);
};

/// One build: objects first, then every component's fields (so references can point anywhere
/// in the tree), then creation. Any error leaves nothing behind.
class ContentBuilder {
 public:
  /// `file` names what is built in errors until a template names its own.
  ContentBuilder(World& world, Content::Impl& impl, const std::string& root, std::string file)
      : file_(std::move(file)), world_(world), impl_(impl), root_(root) {}

  /// Builds one object node under `parent`; `pathRoot` is where its references start (nullptr:
  /// at the scene's roots), replaced by the node itself when it is a template's root.
  GameObject* node(const detail::json& n, GameObject* parent, GameObject* pathRoot,
                   bool templateRoot, int depth);
  /// Builds content/templates/<id>.json under `parent`.
  GameObject* templ(const std::string& id, GameObject* parent, int depth,
                    const std::string& where = {});
  /// Reads every field; on any error destroys what was built and returns false.
  bool finish();
  /// Runs creation of everything built, telling the build listeners first.
  void create(std::string_view templateId = {}, std::string_view sceneName = {});
  void fail(const std::string& where, const std::string& field, const std::string& why);
  /// Destroys the roots built so far.
  void discard();
  /// A file's JSON; nullptr with the error noted.
  const detail::json* readFile(const std::string& path);
  /// The errors found so far, handed over.
  ContentErrors takeErrors() { return std::move(errors_); }

  std::string file_;
  std::vector<GameObject*> roots_;

 private:
  struct Pending {
    Component* c;
    const detail::json* node;
    GameObject* pathRoot;  // nullptr: paths start at the scene's roots
    std::string file;
    std::string typeName;
    bool isOverride = false;  // fields of a component already built (an "overrides" entry)
  };

  void component(const detail::json& cn, GameObject& go, GameObject* pathRoot);
  void override(const detail::json& on, GameObject& go, GameObject* pathRoot);
  void objectKeys(const detail::json& n, GameObject& go, const std::string& where);
  std::optional<detail::Floats> vec(const detail::json& n, const char* key, std::size_t minN,
                                    std::size_t maxN, const std::string& where);
  GameObject* resolve(std::string_view path, GameObject* pathRoot);
  void fields();

  World& world_;
  Content::Impl& impl_;
  const std::string& root_;
  ContentErrors errors_;
  std::vector<Pending> pending_;
  std::vector<GameObject*> made_;
  std::vector<std::string> chain_;  // templates being built, outermost first
  size_t nodes_ = 0;                // object nodes visited by this build
};

}  // namespace motorua
