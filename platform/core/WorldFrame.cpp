// The World's frame: posted calls, the stages of the platform systems, physics steps on the
// fixed clock, the components' callbacks in creation order, routines, deferred calls, and at
// its end the destroys and the scene load that were asked for during it.

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/core/World.h"

namespace motorua {

void World::post(std::function<void()> fn) {
  std::lock_guard lock(postMutex_);
  posted_.push_back(std::move(fn));
}

void World::stage(Stage s) {
  // By index: a system may be added while one works (a component's first lookup of its
  // per-World handle), which moves the list.
  for (size_t i = 0; i < systems_.size(); ++i) systems_[i]->onStage(s);
}

void World::runPendingStarts() {
  // Starts may create components that need starting too.
  while (!pendingStart_.empty()) {
    std::vector<Component*> batch;
    batch.swap(pendingStart_);
    for (Component* c : batch) {
      if (c->started_ || c->destroyed_ || !c->enabledCalled_) continue;
      c->started_ = true;
      guarded("onStart", c, [&] { c->onStart(); });
    }
  }
}

// A component whose type declares no such callback is passed over by its bit alone.
#define MOTORUA_DISPATCH(method, bit)                                  \
  for (size_t i = 0; i < components_.size(); ++i) {                    \
    if (!(calls_[i] & (bit))) continue;                                \
    Component* c = components_[i];                                     \
    if (!c->started_ || !c->enabledCalled_ || c->destroyed_) continue; \
    try {                                                              \
      c->method();                                                     \
    } catch (const std::exception& e) {                                \
      reportFailure(#method, c, e);                                    \
    }                                                                  \
  }

void World::physicsStep() {
  inPhysicsStep_ = true;
  fixedTime_ += kPhysicsStep;
  ++stepCount_;
  runPendingStarts();
  MOTORUA_DISPATCH(onPhysicsStep, kCallsPhysicsStep)
  stage(Stage::PhysicsSimulate);
  resumeRoutines(true);
  inPhysicsStep_ = false;
}

void World::frame(double realDelta) {
  if (!(realDelta >= 0)) realDelta = 0;
  realTime_ += realDelta;
  unscaledDelta_ = std::min(realDelta, kMaxFrameDelta);
  deltaTime_ = unscaledDelta_ * timeScale_;
  time_ += deltaTime_;
  ++frameCount_;

  // 1. Platform events, input, network receive.
  {
    std::vector<std::function<void()>> posted;
    {
      std::lock_guard lock(postMutex_);
      posted.swap(posted_);
    }
    for (auto& fn : posted) guarded("posted call", nullptr, fn);
  }
  bool wasPaused = app_.paused();
  app_.dispatchQueued();
  if (app_.paused() && !wasPaused) (void)prefs_->flush();
  stage(Stage::PlatformEvents);
  stage(Stage::Input);
  stage(Stage::NetworkReceive);
  // 2. Network tick.
  stage(Stage::NetworkTick);
  // 3. Physics steps due by game time.
  while (fixedTime_ + kPhysicsStep <= time_ + 1e-9) physicsStep();
  // 4. Frame callbacks, then routines.
  runPendingStarts();
  MOTORUA_DISPATCH(onFrame, kCallsFrame)
  resumeRoutines(false);
  runDeferred();
  // 5. Animation, then inverse kinematics.
  stage(Stage::Animation);
  stage(Stage::InverseKinematics);
  // 6. After-frame callbacks.
  MOTORUA_DISPATCH(onAfterFrame, kCallsAfterFrame)
  // 7. Render and audio.
  stage(Stage::Render);
  stage(Stage::Audio);
  // 8. End of frame.
  endOfFrame();
}

#undef MOTORUA_DISPATCH

void World::runFor(double seconds) {
  double end = time_ + seconds - 1e-9;
  while (time_ < end) {
    frame();
    if (options_.frameDelta <= 0 || timeScale_ <= 0) break;
  }
}

void World::endOfFrame() {
  while (!pendingDestroyComponents_.empty() || !pendingDestroy_.empty()) {
    Teardown teardown(*this);
    std::vector<std::weak_ptr<Object>> comps;
    comps.swap(pendingDestroyComponents_);
    for (auto& weak : comps) {
      // Gone already when its object went first.
      auto held = weak.lock();
      if (!held) continue;
      auto* c = static_cast<Component*>(held.get());
      GameObject& go = c->gameObject();
      if (c->enabledCalled_) {
        c->enabledCalled_ = false;
        guarded("onDisable", c, [&] { c->onDisable(); });
      }
      if (c->created_) guarded("onDestroy", c, [&] { c->onDestroy(); });
      stopRoutinesOf(*c);
      cancelInvokes(*c);
      std::erase(pendingStart_, c);
      unlist(*c);
      if (c->transformListener()) {
        std::erase_if(go.listening_, [&](const ListeningComponent& l) { return l.component == c; });
        go.countListeners(-1);
      }
      std::erase_if(go.components_,
                    [&](const std::shared_ptr<Component>& p) { return p.get() == c; });
    }
    std::vector<std::weak_ptr<Object>> objs;
    objs.swap(pendingDestroy_);
    for (auto& weak : objs) {
      // A child may already be gone with its parent.
      if (auto held = weak.lock()) destroyNow(static_cast<GameObject&>(*held));
    }
  }
  if (!pendingScene_.empty()) {
    std::string name = std::move(pendingScene_);
    pendingScene_.clear();
    loadSceneNow(name);
  }
  stage(Stage::NetworkSend);
  if (prefs_->dirty()) (void)prefs_->flush();  // a failure is warned about once
}

}  // namespace motorua
