/*
 * Runs the life of scene objects, their components, routines and delayed calls. Creation registers
 * an object or component in slot-indexed lists, runs its callbacks and queues it for start;
 * activation and enabling repeat only the callbacks still owed, which the component's flags
 * record. destroy() merely marks and queues, while destroyNow() runs the final callbacks and
 * unlinks. Callbacks may change the very lists being walked, so loops here use indices, copies or
 * done flags, and finished entries are swept after the pass.
 */
#include "platform/core/World.h"

#include <cxxabi.h>
#include <algorithm>

#include "platform/core/Content.h"

namespace motorua {

// Held by unique_ptr in routines_, so a reference to an entry stays good when the routine it runs
// starts others and the list grows. A done entry has no frame left and only waits to be swept.
struct World::RoutineEntry {
  std::uint64_t id;
  std::coroutine_handle<Routine::promise_type> h;
  const Component* owner;
  std::weak_ptr<const Object> life;
  bool running = false;
  bool stopRequested = false;
  bool done = false;
};

struct World::Deferred {
  const Component* owner;
  // Tested before owner is followed, as owner is a bare pointer that may dangle once this has
  // expired.
  std::weak_ptr<const Object> life;
  std::function<void()> fn;
  double at;
  bool done = false;
};

namespace detail {
// The awaiter adds this to the requested delay: a 2 second wait begun at time 5 ends at 7. Without
// a world the clock reads 0.
double worldClock(World* w, WaitKind kind) {
  if (!w) return 0;
  return kind == WaitKind::RealSeconds ? w->realTime() : w->time();
}
std::uint64_t worldCounter(World* w, WaitKind kind) {
  if (!w) return 0;
  return kind == WaitKind::NextPhysicsStep ? w->stepCount() : w->frameCount();
}
}  // namespace detail

World::World(WorldOptions options)
    : options_(std::move(options)),
      prefs_(std::make_unique<PrefStore>(options_.prefsPath, &log_)),
      content_(std::make_unique<Content>(*this, options_.contentRoot)) {
  log_.setEcho(options_.echoLog);
  (void)prefs_->load();  // a damaged or unreadable file is warned about and played without
}

World::~World() {
  {
    Teardown teardown(*this);
    // A copy, because destroyNow() takes each root out of roots_ as it goes.
    std::vector<GameObject*> roots = roots_;
    for (auto* r : roots) destroyNow(*r);
  }
  objects_.clear();
  // Frames left over are destroyed while the systems still exist, so the locals in them go first.
  for (auto& e : routines_)
    if (e->h) e->h.destroy();
  routines_.clear();
  systems_.clear();
  (void)prefs_->flush();
}

void World::reportFailure(const char* what, const Component* c, const std::exception& e) {
  int status = 0;
  char* demangled = abi::__cxa_demangle(typeid(e).name(), nullptr, nullptr, &status);
  std::string type = status == 0 && demangled ? demangled : typeid(e).name();
  std::free(demangled);
  // Keeps only the last part of the name, so "std::runtime_error" is logged as "runtime_error".
  if (auto p = type.rfind("::"); p != std::string::npos) type = type.substr(p + 2);
  // For a component registered as "Bike" the place reads like "Bike.onCreate on 'path'"; without a
  // component it is just the given word.
  std::string where = what;
  if (c) {
    const std::string& tn = types_.nameOf(*c);
    where = (tn.empty() ? std::string("component") : tn) + "." + what + " on '" +
            c->gameObject().path() + "'";
  }
  log_.error(type + ": " + e.what() + " (" + where + ")");
}

// ---- objects and lifecycle ----

GameObject& World::createObject(std::string name, GameObject* parent) {
  auto go = std::make_shared<GameObject>(*this, std::move(name));
  GameObject& ref = *go;
  ref.order_ = nextOrder_++;
  // Remembers the object's index in objects_, so destroyNow() can take it out without a search.
  ref.slot_ = objects_.size();
  objects_.push_back(std::move(go));
  if (parent) {
    ref.transform_.parent_ = &parent->transform_;
    ref.transform_.root_ = parent->transform_.root_;
    parent->transform_.children_.push_back(&ref.transform_);
    parent->countListeners(ref.listenersBelow_);
    ref.activeInHierarchy_ = parent->activeInHierarchy_;
  } else {
    roots_.push_back(&ref);
    ref.activeInHierarchy_ = true;
  }
  return ref;
}

void World::rootsChanged(GameObject& go, bool isRoot) {
  if (isRoot)
    roots_.push_back(&go);
  else
    std::erase(roots_, &go);
}

// components_ and calls_ run in parallel: slot_ indexes both. A component that is not created
// here, because its object is inactive or runCreation is false, gets its creation later through
// createBuilt() or objectActivated().
void World::componentAttached(Component& c, bool runCreation) {
  c.order_ = nextOrder_++;
  c.slot_ = components_.size();
  components_.push_back(&c);
  calls_.push_back(c.calls_);
  if (runCreation && c.gameObject().activeInHierarchy()) create(c);
}

void World::create(Component& c) {
  if (c.created_ || c.destroyed_) return;
  // Set before the callback, so a nested call cannot run onCreate twice.
  c.created_ = true;
  guarded("onCreate", &c, [&] { c.onCreate(); });
  // Tested afresh because onCreate may have disabled, deactivated or destroyed the component, or
  // already caused its onEnable.
  if (c.enabled_ && c.gameObject().activeInHierarchy() && !c.destroyed_ && !c.enabledCalled_) {
    c.enabledCalled_ = true;
    guarded("onEnable", &c, [&] { c.onEnable(); });
    if (!c.started_) pendingStart_.push_back(&c);
  }
}

void World::createBuilt(const std::vector<GameObject*>& made) {
  for (auto* go : made) {
    if (go->isDestroyed() || !go->activeInHierarchy()) continue;
    // By index, since onCreate may add components to this object and so move the vector's storage.
    // Those already created return from create() at once.
    for (size_t i = 0; i < go->components_.size(); ++i) create(*go->components_[i]);
    for (auto& s : systems_) s->onActiveChanged(*go, true);
  }
}

void World::objectActivated(GameObject& go) {
  for (size_t i = 0; i < go.components_.size(); ++i) {
    Component& c = *go.components_[i];
    if (c.destroyed_) continue;
    if (!c.created_) {
      create(c);
    } else if (c.enabled_ && !c.enabledCalled_) {
      c.enabledCalled_ = true;
      guarded("onEnable", &c, [&] { c.onEnable(); });
      if (!c.started_) pendingStart_.push_back(&c);
    }
  }
  for (auto& s : systems_) s->onActiveChanged(go, true);
  // Tag lookups skip inactive objects, so a change of activity changes their results as much as a
  // change of tag does.
  if (go.tag_ != kUntagged) ++tagsVersion_;
}

void World::objectDeactivated(GameObject& go) {
  for (size_t i = 0; i < go.components_.size(); ++i) {
    Component& c = *go.components_[i];
    if (c.enabledCalled_) {
      c.enabledCalled_ = false;
      guarded("onDisable", &c, [&] { c.onDisable(); });
    }
    // Done for disabled components too, as their routines may be running; activating the object
    // again does not bring them back.
    stopRoutinesOf(c);
  }
  for (auto& s : systems_) s->onActiveChanged(go, false);
  if (go.tag_ != kUntagged) ++tagsVersion_;
}

// Keeps onEnable and onDisable in pairs through enabledCalled_. Unlike deactivating the object,
// disabling a component leaves its routines running.
void World::componentEnabledChanged(Component& c) {
  if (!c.created_ || c.destroyed_) return;
  if (c.enabled_ && c.gameObject().activeInHierarchy() && !c.enabledCalled_) {
    c.enabledCalled_ = true;
    guarded("onEnable", &c, [&] { c.onEnable(); });
    if (!c.started_) pendingStart_.push_back(&c);
  } else if (!c.enabled_ && c.enabledCalled_) {
    c.enabledCalled_ = false;
    guarded("onDisable", &c, [&] { c.onDisable(); });
  }
}

void World::transformWritten(GameObject& go) {
  for (auto& s : systems_) s->onTransformWritten(go);
}

void World::transformMoved(GameObject& go) {
  for (auto& s : systems_) s->onTransformMoved(go);
}

void World::remoteDrivingChanged(GameObject& go) {
  for (auto& s : systems_) s->onRemoteDrivingChanged(go);
}

void World::destroy(GameObject& go) {
  if (go.destroyed_) return;
  // The whole subtree is marked at once, so it counts as destroyed straight away, but only its top
  // is queued: destroyNow() reaches the children itself.
  std::vector<GameObject*> stack{&go};
  while (!stack.empty()) {
    GameObject* g = stack.back();
    stack.pop_back();
    g->destroyed_ = true;
    for (auto& c : g->components_) c->destroyed_ = true;
    for (auto* ch : g->transform_.children_) stack.push_back(&ch->gameObject());
  }
  pendingDestroy_.push_back(go.weak_from_this());
}

void World::destroy(Component& c) {
  if (c.destroyed_) return;
  c.destroyed_ = true;
  pendingDestroyComponents_.push_back(c.weak_from_this());
}

void World::markPersistent(GameObject& go) {
  // Only roots are tested for persistence on a scene change, so the object has to leave its
  // parent; its world pose is kept.
  if (go.parent()) go.transform().setParent(nullptr, true);
  go.persistent_ = true;
}

void World::destroyNow(GameObject& go) {
  Teardown teardown(*this);
  // Systems hear of it while the object still has its children, components and parent link.
  for (auto& s : systems_) s->onObjectDestroying(go);
  // Children first, so a parent's onDestroy still sees a consistent object.
  std::vector<Transform*> children = go.transform_.children_;
  for (auto* ch : children) destroyNow(ch->gameObject());
  go.destroyed_ = true;
  for (auto& c : go.components_) {
    c->destroyed_ = true;
    // Only callbacks whose counterpart ran are owed: no onDisable without onEnable, and no
    // onDestroy without onCreate.
    if (c->enabledCalled_) {
      c->enabledCalled_ = false;
      guarded("onDisable", c.get(), [&] { c->onDisable(); });
    }
    if (c->created_) guarded("onDestroy", c.get(), [&] { c->onDestroy(); });
    stopRoutinesOf(*c);
    cancelInvokes(*c);
    // pendingStart_ holds bare pointers, so a component must leave it before it is freed.
    if (!c->started_) std::erase(pendingStart_, c.get());
  }
  // Takes the object out of the tag counts that noneTagged() relies on.
  tagChanged(go.tag_, kUntagged);
  // Listed once; a teardown takes siblings and roots first to last, so the search ends at once
  // and only the move of the rest is left.
  auto unlink = [](auto& list, auto* entry) {
    if (auto it = std::find(list.begin(), list.end(), entry); it != list.end()) list.erase(it);
  };
  if (go.transform_.parent_) {
    go.transform_.parent_->owner_.countListeners(-go.listenersBelow_);
    unlink(go.transform_.parent_->children_, &go.transform_);
    go.transform_.parent_ = nullptr;
    // Makes it its own root again, so its world values no longer depend on the old hierarchy's
    // write count.
    go.transform_.rehome(&go.transform_);
  } else {
    unlink(roots_, &go);
  }
  std::size_t slot = go.slot_;
  if (slot >= objects_.size() || objects_[slot].get() != &go) return;
  // Freed when this returns, so that handles to it read as unset from the next callback on.
  std::shared_ptr<GameObject> keep = std::move(objects_[slot]);
  // The last object fills the gap: removing slot 2 of 5 moves the object from slot 4 to 2 and
  // corrects its slot_. objects_ is therefore not in creation order.
  if (slot + 1 < objects_.size()) {
    objects_[slot] = std::move(objects_.back());
    objects_[slot]->slot_ = slot;
  }
  objects_.pop_back();
  for (auto& c : go.components_) unlist(*c);
}

// Leaves a null in place of the component, so that the slots of all others stay right until
// closeHoles() packs the list.
void World::unlist(Component& c) {
  if (c.slot_ >= components_.size() || components_[c.slot_] != &c) return;
  components_[c.slot_] = nullptr;
  calls_[c.slot_] = 0;
  ++holes_;
}

void World::closeHoles() {
  if (holes_ == 0) return;
  // The order of the rest is kept: [A, null, C] becomes [A, C] and C's slot goes from 2 to 1.
  // calls_ is then refilled from the components, not shifted.
  std::erase(components_, nullptr);
  calls_.resize(components_.size());
  for (std::size_t i = 0; i < components_.size(); ++i) {
    components_[i]->slot_ = i;
    calls_[i] = components_[i]->calls_;
  }
  holes_ = 0;
}

// ---- lookups ----

namespace {
GameObject* findTagIn(GameObject& go, std::string_view tag) {
  // An inactive object hides its whole subtree, so the walk need not go further down.
  if (!go.activeInHierarchy()) return nullptr;
  if (go.tag() == tag && !go.isDestroyed()) return &go;
  for (auto* ch : go.transform().children())
    if (auto* f = findTagIn(ch->gameObject(), tag)) return f;
  return nullptr;
}
void findAllTagIn(GameObject& go, std::string_view tag, std::vector<GameObject*>& out) {
  if (!go.activeInHierarchy()) return;
  if (go.tag() == tag && !go.isDestroyed()) out.push_back(&go);
  for (auto* ch : go.transform().children()) findAllTagIn(ch->gameObject(), tag, out);
}
}  // namespace

void World::tagChanged(std::string_view from, std::string_view to) {
  if (from == to) return;
  ++tagsVersion_;
  if (from != kUntagged) {
    auto it = tagged_.find(from);
    // An entry is dropped at zero, so a tag's presence in the map means that at least one object
    // carries it.
    if (it != tagged_.end() && --it->second <= 0) tagged_.erase(it);
  }
  if (to != kUntagged) {
    auto it = tagged_.find(to);
    if (it == tagged_.end())
      tagged_.emplace(std::string(to), 1);
    else
      ++it->second;
  }
}

bool World::noneTagged(std::string_view tag) const {
  // Untagged objects are not counted, so a search for that tag has to walk. For others this only
  // rules a tag out: a counted object may still be inactive.
  return tag != kUntagged && tagged_.find(tag) == tagged_.end();
}

GameObject* World::findWithTag(std::string_view tag) const {
  if (noneTagged(tag)) return nullptr;
  for (auto* r : roots_)
    if (auto* f = findTagIn(*r, tag)) return f;
  return nullptr;
}

std::vector<GameObject*> World::findAllWithTag(std::string_view tag) const {
  std::vector<GameObject*> out;
  if (noneTagged(tag)) return out;
  for (auto* r : roots_) findAllTagIn(*r, tag, out);
  return out;
}

GameObject* World::find(std::string_view path) const {
  if (!path.empty() && path[0] == '/') path.remove_prefix(1);
  size_t slash = path.find('/');
  std::string_view first = path.substr(0, slash);
  // Roots sharing a name are tried in turn until one leads to an active object at the end of the
  // path.
  for (auto* r : roots_) {
    if (r->name() != first || !r->activeInHierarchy()) continue;
    if (slash == std::string_view::npos) return r;
    if (auto* t = r->transform().find(path.substr(slash + 1));
        t && t->gameObject().activeInHierarchy())
      return &t->gameObject();
  }
  return nullptr;
}

// ---- templates and scenes ----

namespace {
// A refused template is logged with every reason; the caller gets the first.
Result<GameObject*> madeOrLogged(Result<GameObject*, ContentErrors> made, const TemplateRef& t,
                                 Log& log) {
  if (made) return made.value();
  for (auto& e : made.error()) log.error(e.describe());
  return Error{made.error().empty() ? "template '" + t.id + "' could not be made"
                                    : made.error().front().describe()};
}
}  // namespace

Result<GameObject*> World::instantiate(const TemplateRef& t, GameObject* parent) {
  return madeOrLogged(content_->instantiateTemplate(t.id, parent), t, log_);
}

Result<GameObject*> World::instantiate(const TemplateRef& t, Vec3 position, Quat rotation,
                                       GameObject* parent) {
  // Place the copy before its creation runs, as creation code may read its own pose.
  return madeOrLogged(content_->instantiateTemplate(t.id, parent, &position, &rotation), t, log_);
}

Result<GameObject*> World::instantiate(GameObject& original, GameObject* parent) {
  GameObject* go = content_->clone(original, parent);
  if (!go) return Error{"could not copy '" + original.path() + "'"};
  return go;
}

void World::loadScene(int buildIndex) {
  const auto& scenes = content_->buildScenes();
  if (buildIndex < 0 || buildIndex >= int(scenes.size())) {
    log_.error("scene build index " + std::to_string(buildIndex) + " is not in build.json");
    return;
  }
  // Only noted here; another request before it is taken up replaces it.
  pendingScene_ = scenes[size_t(buildIndex)];
}

void World::loadScene(std::string_view name) {
  pendingScene_ = std::string(name);
}

bool World::loadSceneNow(std::string_view name) {
  {
    Teardown teardown(*this);
    std::vector<GameObject*> roots = roots_;
    for (auto* r : roots)
      if (!r->persistent_) destroyNow(*r);
  }
  // Set ahead of the load, so code that runs during it already reads the new scene's name and
  // index.
  sceneName_ = std::string(name);
  sceneIndex_ = content_->buildIndexOf(name);
  auto loaded = content_->loadScene(name);
  for (auto& e : loaded.error()) log_.error(e.describe());
  return loaded.ok();
}

// ---- routines and deferred calls ----

RoutineHandle World::startRoutine(Component& owner, Routine r) {
  // From here the frame belongs to this function, then to the entry, and must be destroyed by
  // hand.
  auto h = r.release();
  if (!h) return {};
  if (owner.destroyed_ || !owner.gameObject().activeInHierarchy()) {
    log_.warning("routine not started: '" + owner.gameObject().path() + "' is inactive");
    h.destroy();
    return {};
  }
  h.promise().world = this;
  // Lets stopRoutinesOf() and cancelInvokes() return at once for components that never scheduled
  // anything.
  owner.scheduled_ = true;
  auto e = std::make_unique<RoutineEntry>();
  e->id = nextRoutineId_++;
  e->h = h;
  e->owner = &owner;
  e->life = owner.weak_from_this();
  RoutineEntry* entry = e.get();
  routines_.push_back(std::move(e));
  resume(*entry);  // runs at once up to its first wait
  return {entry->id};
}

void World::resume(RoutineEntry& e) {
  // Back to None, so a routine that suspends without setting a wait is resumed on the next frame
  // pass.
  e.h.promise().wait = WaitState{};
  e.running = true;
  e.h.resume();
  e.running = false;
  // Still waiting and not asked to stop, so the frame is kept; otherwise its failure is reported
  // and it is destroyed below.
  if (!e.h.done() && !e.stopRequested) return;
  if (auto err = e.h.promise().error) {
    try {
      std::rethrow_exception(err);
    } catch (const std::exception& ex) {
      reportFailure("routine", e.owner, ex);
    }
  }
  e.h.destroy();
  e.h = nullptr;
  e.done = true;
}

void World::stop(RoutineEntry& e) {
  if (e.done) return;
  // A routine that stops itself (or its object) finishes when it next suspends.
  if (e.running) {
    e.stopRequested = true;
    return;
  }
  // A suspended frame can be destroyed directly, which also destroys its locals. The entry stays
  // listed until resumeRoutines() sweeps it.
  e.h.destroy();
  e.h = nullptr;
  e.done = true;
}

void World::stopRoutine(RoutineHandle handle) {
  for (auto& e : routines_)
    if (e->id == handle.id) stop(*e);
}

void World::stopRoutinesOf(const Component& owner) {
  if (!owner.scheduled_) return;
  for (auto& e : routines_)
    if (e->owner == &owner) stop(*e);
}

void World::resumeRoutines(bool physics) {
  // The count is fixed first, so routines started during this pass, which already ran to their
  // first wait, are not looked at until the next.
  size_t n = routines_.size();
  for (size_t i = 0; i < n; ++i) {
    RoutineEntry& e = *routines_[i];
    if (e.done) continue;
    if (e.life.expired()) {
      stop(e);
      continue;
    }
    const WaitState& w = e.h.promise().wait;
    bool ready = false;
    if (physics) {
      // A wait begun at step 10 is ready once the counter reads 11, not within the step it began
      // in.
      ready = w.kind == WaitKind::NextPhysicsStep && w.frame < stepCount_;
    } else {
      switch (w.kind) {
        case WaitKind::GameSeconds:
          // The margin absorbs rounding: adding 0.1 ten times gives 0.9999999999999999, which
          // should still end a wait until 1.
          ready = time_ >= w.until - 1e-9;
          break;
        case WaitKind::RealSeconds:
          ready = realTime_ >= w.until - 1e-9;
          break;
        case WaitKind::NextFrame:
          ready = w.frame < frameCount_;
          break;
        case WaitKind::Until:
          // An empty condition counts as met; one that throws leaves ready false.
          guarded("routine condition", e.owner, [&] { ready = !w.condition || w.condition(); });
          break;
        case WaitKind::Task:
          // Done covers failure as well: the task's error is rethrown inside the routine when it
          // resumes.
          ready = !w.task || w.task->done;
          break;
        case WaitKind::None:
          ready = true;
          break;
        // Left for the pass with physics set, which handles this kind alone.
        case WaitKind::NextPhysicsStep:
          break;
      }
    }
    if (ready) resume(e);
  }
  std::erase_if(routines_, [](const std::unique_ptr<RoutineEntry>& e) { return e->done; });
}

void World::invoke(Component& owner, std::function<void()> fn, double delay) {
  owner.scheduled_ = true;
  // The due time is in game time: a delay of 2 asked for at time 5 falls due at 7.
  deferred_.push_back({&owner, owner.weak_from_this(), std::move(fn), time() + delay});
}

void World::cancelInvokes(const Component& owner) {
  if (!owner.scheduled_) return;
  // Marked, not erased, because this may be called from a function that runDeferred() is running.
  for (auto& d : deferred_)
    if (d.owner == &owner) d.done = true;
}

void World::runDeferred() {
  // Calls added while this pass runs wait for the next one, even with no delay. Those due together
  // run in the order they were added, not by due time.
  size_t n = deferred_.size();
  for (size_t i = 0; i < n; ++i) {
    if (deferred_[i].done || time_ < deferred_[i].at - 1e-9) continue;
    deferred_[i].done = true;
    if (deferred_[i].life.expired() || deferred_[i].owner->isDestroyed()) continue;
    // Moved out of the entry, since the function may itself call invoke() and grow deferred_ while
    // it runs.
    auto fn = std::move(deferred_[i].fn);
    guarded("invoke", deferred_[i].owner, fn);
  }
  std::erase_if(deferred_, [](const Deferred& d) { return d.done; });
}

}  // namespace motorua
