#pragma once
// One device's everything: scene objects, clocks, systems (physics, network, rendering ...),
// preference store, application services and log. Several Worlds in one process are several
// devices; nothing here is global.

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/core/App.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Prefs.h"
#include "platform/core/Result.h"
#include "platform/core/Routine.h"
#include "platform/core/TypeRegistry.h"

namespace motorua {

class Content;

/// Points in the frame where platform systems do their work.
enum class Stage {
  PlatformEvents,
  Input,
  NetworkReceive,
  NetworkTick,
  PhysicsSimulate,  // once per physics step, after the physics-step callbacks
  Animation,
  InverseKinematics,
  Render,
  Audio,
  NetworkSend,
};

/// A platform facility that lives in a World and works at its stages.
class WorldSystem {
 public:
  virtual ~WorldSystem() = default;
  virtual void onStage(Stage) {}
  /// An object's transform was written from outside the physics write-back; heard only for
  /// objects with a transform-listening component at or below them.
  virtual void onTransformWritten(GameObject&) {}
  /// As above, for a write that continues a motion (Transform::moveTo) rather than a jump.
  virtual void onTransformMoved(GameObject& go) { onTransformWritten(go); }
  /// Whether the object (and so its subtree) is driven from another device changed: it was
  /// marked or cleared, or it moved under or out from under a marked object.
  virtual void onRemoteDrivingChanged(GameObject&) {}
  /// The object (and its subtree) became active or inactive in the hierarchy.
  virtual void onActiveChanged(GameObject&, bool /*active*/) {}
  /// The object is about to be destroyed; components are still there.
  virtual void onObjectDestroying(GameObject&) {}
};

struct WorldOptions {
  std::string contentRoot = MOTORUA_CONTENT_DIR;
  std::string prefsPath;  // empty: kept in memory only
  bool echoLog = false;
  double frameDelta = 1.0 / 60.0;  // the virtual clock's step
};

class World {
 public:
  static constexpr double kPhysicsStep = 0.02;
  static constexpr double kMaxFrameDelta = 1.0 / 3.0;

  explicit World(WorldOptions options = {});
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  Log& log() { return log_; }
  PrefStore& prefs() { return *prefs_; }
  AppServices& app() { return app_; }
  TypeRegistry& types() { return types_; }
  Content& content() { return *content_; }
  const WorldOptions& options() const { return options_; }

  // Clocks. Inside a physics step, time() and deltaTime() read the physics clock.
  double time() const { return inPhysicsStep_ ? fixedTime_ : time_; }
  double deltaTime() const { return inPhysicsStep_ ? kPhysicsStep : deltaTime_; }
  double fixedDeltaTime() const { return kPhysicsStep; }
  double unscaledDeltaTime() const { return unscaledDelta_; }
  double realTime() const { return realTime_; }
  double timeScale() const { return timeScale_; }
  void setTimeScale(double s) { timeScale_ = s < 0 ? 0 : s; }
  std::uint64_t frameCount() const { return frameCount_; }
  std::uint64_t stepCount() const { return stepCount_; }
  bool inPhysicsStep() const { return inPhysicsStep_; }

  /// Runs one frame of `realDelta` seconds (the virtual clock's step when omitted).
  void frame(double realDelta);
  void frame() { frame(options_.frameDelta); }
  void runFrames(int n) {
    for (int i = 0; i < n; ++i) frame();
  }
  /// Runs frames until `seconds` of game time have passed.
  void runFor(double seconds);

  // Objects.
  GameObject& createObject(std::string name, GameObject* parent = nullptr);
  /// Takes effect at the end of the frame; no further callbacks from this call on.
  void destroy(GameObject& go);
  void destroy(Component& c);
  void markPersistent(GameObject& go);
  const std::vector<GameObject*>& roots() const { return roots_; }
  /// First active object with the tag, in hierarchy order.
  GameObject* findWithTag(std::string_view tag) const;
  std::vector<GameObject*> findAllWithTag(std::string_view tag) const;
  /// Moves on whenever what a tag lookup finds could change: an object with a tag comes, goes,
  /// is activated or deactivated, or an object gains or loses a tag. A lookup that found
  /// nothing needs doing again only once this moved.
  std::uint64_t tagsVersion() const { return tagsVersion_; }
  /// Active object by path "Root/Child".
  GameObject* find(std::string_view path) const;
  template <class T>
  T* findObjectOfType(bool includeInactive = false) const {
    for (auto* r : roots_)
      if (auto* t = r->getComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> findObjectsOfType(bool includeInactive = false) const {
    std::vector<T*> out;
    for (auto* r : roots_)
      for (auto* t : r->getComponentsInChildren<T>(includeInactive)) out.push_back(t);
    return out;
  }

  // Templates and clones; creation runs inside the call for active objects.
  Result<GameObject*> instantiate(const TemplateRef& t, GameObject* parent = nullptr);
  Result<GameObject*> instantiate(const TemplateRef& t, Vec3 position, Quat rotation,
                                  GameObject* parent = nullptr);
  /// Deep copy of a live object; references inside the copy point into the copy.
  Result<GameObject*> instantiate(GameObject& original, GameObject* parent = nullptr);

  // Scenes: build index 0 loading, 1 menu, 2 game; the load happens at the end of the frame.
  void loadScene(int buildIndex);
  void loadScene(std::string_view name);
  /// Loads at once (start-up and tests); false with the errors logged when the scene is refused.
  bool loadSceneNow(std::string_view name);
  int sceneIndex() const { return sceneIndex_; }
  const std::string& sceneName() const { return sceneName_; }

  // Systems.
  template <class S>
  S* system() const {
    auto it = systemIndex_.find(typeid(S));
    return it == systemIndex_.end() ? nullptr : static_cast<S*>(it->second);
  }
  template <class S, class... Args>
  S& addSystem(Args&&... args) {
    auto s = std::make_unique<S>(std::forward<Args>(args)...);
    S& ref = *s;
    systemIndex_[typeid(S)] = s.get();
    systems_.push_back(std::move(s));
    return ref;
  }
  template <class S>
  S& systemOrAdd() {
    if (auto* s = system<S>()) return *s;
    return addSystem<S>(*this);
  }

  /// Queues `fn` to run on the main thread at the start of the next frame (thread-safe).
  void post(std::function<void()> fn);

  /// Runs a callback under the missing-reference rule: a MissingReference (or any other
  /// exception) is logged with `what` and the rest of the call is skipped.
  template <class F>
  void guarded(const char* what, const Component* c, F&& f) {
    try {
      f();
    } catch (const std::exception& e) {
      reportFailure(what, c, e);
    }
  }

  // Routine scheduling (used by Component).
  RoutineHandle startRoutine(Component& owner, Routine r);
  void stopRoutine(RoutineHandle h);
  void stopRoutinesOf(const Component& owner);
  void invoke(Component& owner, std::function<void()> fn, double delay);
  void cancelInvokes(const Component& owner);

  // Engine internals shared with GameObject, Transform and Component.
  void componentAttached(Component& c, bool runCreation);
  void objectActivated(GameObject& go);
  void objectDeactivated(GameObject& go);
  void componentEnabledChanged(Component& c);
  void transformWritten(GameObject& go);
  void transformMoved(GameObject& go);
  void remoteDrivingChanged(GameObject& go);
  void tagChanged(std::string_view from, std::string_view to);
  void rootsChanged(GameObject& go, bool isRoot);
  void reportFailure(const char* what, const Component* c, const std::exception& e);

 private:
  friend class Content;
  friend class ContentBuilder;
  struct RoutineEntry;
  struct Deferred;
  void runPendingStarts();
  void physicsStep();
  void resumeRoutines(bool physics);
  void resume(RoutineEntry& e);
  void stop(RoutineEntry& e);
  void runDeferred();
  void endOfFrame();
  /// While one is open, torn-down components leave holes in the component list, closed in one
  /// pass when the outermost closes: a teardown of N objects costs O(N), not O(N^2).
  class Teardown {
   public:
    explicit Teardown(World& w) : w_(w) { ++w_.teardowns_; }
    ~Teardown() {
      if (--w_.teardowns_ == 0) w_.closeHoles();
    }
    Teardown(const Teardown&) = delete;
    Teardown& operator=(const Teardown&) = delete;

   private:
    World& w_;
  };
  /// Tears the object and its subtree down at once: callbacks, unlinking, freeing.
  void destroyNow(GameObject& go);
  void unlist(Component& c);
  void closeHoles();
  void stage(Stage s);
  void create(Component& c);
  /// Creation of freshly built objects (listed parents first), once all their fields are set.
  void createBuilt(const std::vector<GameObject*>& made);

  WorldOptions options_;
  Log log_;
  std::unique_ptr<PrefStore> prefs_;
  AppServices app_;
  TypeRegistry types_;
  std::unique_ptr<Content> content_;

  double time_ = 0, fixedTime_ = 0, realTime_ = 0, deltaTime_ = 0, unscaledDelta_ = 0;
  double timeScale_ = 1, accumulator_ = 0;
  std::uint64_t frameCount_ = 0, stepCount_ = 0;
  bool inPhysicsStep_ = false;

  std::vector<std::shared_ptr<GameObject>> objects_;
  // Objects per tag (not counting "Untagged"), so that a lookup of a tag nothing carries
  // costs no walk of the scene. Looked up by string_view without a copy.
  struct TagHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  std::unordered_map<std::string, int, TagHash, std::equal_to<>> tagged_;
  bool noneTagged(std::string_view tag) const;
  std::uint64_t tagsVersion_ = 0;
  std::vector<GameObject*> roots_;
  std::vector<Component*> components_;  // creation order; null holes only inside a teardown
  std::vector<std::uint8_t> calls_;     // each one's callbacks, so that the loops skip the rest
  std::size_t holes_ = 0;
  int teardowns_ = 0;
  std::vector<Component*> pendingStart_;
  // Weak: a queued object or component may go with an earlier entry or a scene change first.
  std::vector<std::weak_ptr<Object>> pendingDestroy_;
  std::vector<std::weak_ptr<Object>> pendingDestroyComponents_;
  std::uint64_t nextOrder_ = 1;

  std::vector<std::unique_ptr<RoutineEntry>> routines_;
  std::vector<Deferred> deferred_;
  std::uint64_t nextRoutineId_ = 1;

  std::vector<std::unique_ptr<WorldSystem>> systems_;
  std::unordered_map<std::type_index, WorldSystem*> systemIndex_;

  std::mutex postMutex_;
  std::vector<std::function<void()>> posted_;

  int sceneIndex_ = -1;
  std::string sceneName_;
  std::string pendingScene_;
};

}  // namespace motorua
