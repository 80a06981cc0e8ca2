#pragma once
// Behaviours attached to scene objects. The World calls them at fixed moments; within a phase,
// components are called in creation order.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

#include "platform/core/Object.h"
#include "platform/core/Reflect.h"
#include "platform/core/Routine.h"

namespace motorua {

class GameObject;
class Transform;
class World;
class Log;
class Collider;
struct Collision;

class Component : public Object {
 public:
  GameObject& gameObject() const { return *owner_; }
  Transform& transform() const;
  World& world() const;
  Log& log() const;

  bool enabled() const { return enabled_; }
  /// Disabling stops frame, physics-step and after-frame calls; routines and subscriptions go on.
  void setEnabled(bool on);
  bool isActiveAndEnabled() const;
  bool created() const { return created_; }
  bool started() const { return started_; }

  /// Starts a routine; it runs at once up to its first wait.
  RoutineHandle startRoutine(Routine r);
  void stopRoutine(RoutineHandle h);
  void stopAllRoutines();
  /// Calls `fn` after `delaySeconds` of game time, unless this component is destroyed first.
  void invoke(std::function<void()> fn, double delaySeconds);
  void cancelInvokes();

  /// Lists the fields content may set, under their content names.
  virtual void reflect(Reflector&) {}

  // Lifecycle: creation, enable, start, frame, physics step, after frame, disable, destroy.
  virtual void onCreate() {}
  virtual void onEnable() {}
  virtual void onStart() {}
  virtual void onFrame() {}
  virtual void onPhysicsStep() {}
  virtual void onAfterFrame() {}
  virtual void onDisable() {}
  virtual void onDestroy() {}

  /// What a platform system that hears transform writes keeps on this object (0: nothing).
  /// The World counts such components per subtree, so a write above objects without any
  /// costs those systems no walk.
  std::uint8_t transformListener() const { return transformListener_; }

  // Trigger zones and collisions, raised by the physics layer after its step.
  virtual void onTriggerEnter(Collider&) {}
  virtual void onTriggerStay(Collider&) {}
  virtual void onTriggerExit(Collider&) {}
  virtual void onCollisionEnter(const Collision&) {}
  virtual void onCollisionStay(const Collision&) {}
  virtual void onCollisionExit(const Collision&) {}

 protected:
  /// Set once, in the constructor, by a component a system must hear about (see above).
  void setTransformListener(std::uint8_t kind) { transformListener_ = kind; }

 private:
  friend class World;
  friend class GameObject;
  friend class Content;
  friend class ContentBuilder;
  GameObject* owner_ = nullptr;
  std::uint64_t order_ = 0;  // creation order
  std::size_t slot_ = 0;     // index in the World's list of components
  bool enabled_ = true;
  bool created_ = false;
  bool started_ = false;
  bool enabledCalled_ = false;  // onEnable ran and onDisable has not
  bool scheduled_ = false;      // a routine or a deferred call was started for it
  std::uint8_t transformListener_ = 0;
};

}  // namespace motorua
