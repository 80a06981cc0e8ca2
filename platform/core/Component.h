#pragma once
// Behaviours attached to scene objects. The World calls them at fixed moments; within a phase,
// components are called in creation order.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <type_traits>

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

/// The per-frame callbacks a component type may declare, as bits.
enum ComponentCalls : std::uint8_t {
  kCallsPhysicsStep = 1,
  kCallsFrame = 2,
  kCallsAfterFrame = 4,
  kCallsAll = 7,
};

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
  template <class T, class... Args>
  friend std::shared_ptr<T> makeComponent(Args&&... args);
  GameObject* owner_ = nullptr;
  std::uint64_t order_ = 0;  // creation order
  std::size_t slot_ = 0;     // index in the World's list of components
  bool enabled_ = true;
  bool created_ = false;
  bool started_ = false;
  bool enabledCalled_ = false;  // onEnable ran and onDisable has not
  bool scheduled_ = false;      // a routine or a deferred call was started for it
  std::uint8_t transformListener_ = 0;
  // The callbacks its type declares; all of them for a component made where its type was not
  // known. The World's loops skip the others without touching the component.
  std::uint8_t calls_ = kCallsAll;
};

/// The callbacks of `T` that are its own (declared by it or by a class between it and
/// Component): a type that declares none of them is never visited by the World's loops.
template <class T>
constexpr std::uint8_t callsOf() {
  using Base = void (Component::*)();
  std::uint8_t calls = 0;
  // A name that does not resolve to one member (an overload set) counts as declared.
  if constexpr (!requires { &T::onPhysicsStep; } ||
                !std::is_same_v<decltype(&T::onPhysicsStep), Base>)
    calls |= kCallsPhysicsStep;
  if constexpr (!requires { &T::onFrame; } || !std::is_same_v<decltype(&T::onFrame), Base>)
    calls |= kCallsFrame;
  if constexpr (!requires { &T::onAfterFrame; } ||
                !std::is_same_v<decltype(&T::onAfterFrame), Base>)
    calls |= kCallsAfterFrame;
  return calls;
}

/// Makes a component of type `T`, marked with the callbacks its type declares.
template <class T, class... Args>
std::shared_ptr<T> makeComponent(Args&&... args) {
  auto c = std::make_shared<T>(std::forward<Args>(args)...);
  static_cast<Component&>(*c).calls_ = callsOf<T>();
  return c;
}

}  // namespace motorua
