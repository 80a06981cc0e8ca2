#pragma once
// Content: JSON scenes and templates under the content root. Bad content never crashes: it is
// refused with the file, the object path, the field and the reason.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Result.h"
#include "platform/math/Quat.h"
#include "platform/math/Vec.h"

namespace motorua {

class World;
class GameObject;
struct TemplateRef;

struct ContentError {
  std::string file;
  std::string objectPath;
  std::string field;
  std::string reason;
  std::string describe() const;
};

/// Every reason a build was refused.
using ContentErrors = std::vector<ContentError>;

/// What one build made, told to build listeners once every field is set and before any
/// creation runs (the networking layer sets ownership and replicated values there).
struct BuiltObjects {
  const std::vector<GameObject*>& roots;
  std::string_view templateId;  // the template instantiated; empty for scenes, texts and copies
  std::string_view sceneName;   // the scene loaded; empty otherwise
};

/// Why `name` cannot name a file below the content root (empty, absolute, holding a NUL byte or
/// a backslash, or with an empty, "." or ".." part), or nullptr when it can. Every name that
/// content joins into a path passes here first.
const char* contentNameProblem(std::string_view name);

class Content {
 public:
  using BuildListener = std::function<void(const BuiltObjects&)>;
  explicit Content(World& world, std::string root);
  ~Content();

  const std::string& root() const { return root_; }
  /// Scene names by build index, from build.json.
  const std::vector<std::string>& buildScenes();
  int buildIndexOf(std::string_view scene);

  // A build makes everything or nothing: any error refuses it whole, with every reason found.
  /// Instantiates a scene's objects as roots.
  Result<void, ContentErrors> loadScene(std::string_view name);
  /// Instantiates a template (content/templates/<id>.json), placed before its creation runs.
  Result<GameObject*, ContentErrors> instantiateTemplate(std::string_view id, GameObject* parent,
                                                         const Vec3* position = nullptr,
                                                         const Quat* rotation = nullptr);
  /// Instantiates objects from JSON text (tests and tools); `file` names it in errors.
  Result<std::vector<GameObject*>, ContentErrors> instantiateText(std::string_view json,
                                                                  std::string_view file,
                                                                  GameObject* parent);
  /// Deep copy of a live object with references into the copy repointed.
  GameObject* clone(GameObject& original, GameObject* parent);

  int addBuildListener(BuildListener fn);
  void removeBuildListener(int id);
  /// The build whose creation is running now, or nullptr (a listener added during creation
  /// catches up with it).
  const BuiltObjects* currentBuild() const;

  /// A reflected field of a component read as JSON text ("engineSettings.currentGear").
  Result<std::string> readField(const class Component& c, std::string_view fieldPath);

 private:
  friend class ContentBuilder;

 public:
  struct Impl;

 private:
  World& world_;
  std::string root_;
  std::unique_ptr<Impl> impl_;
};

}  // namespace motorua
