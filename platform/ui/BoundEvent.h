#pragma once
// Event lists that scenes bind to component methods by name, plus listeners added at run
// time. Scene-bound calls run first, in binding order, then the listeners in the order they
// were added. Each call is guarded: a failure is logged and the next call still runs.

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/TypeRegistry.h"
#include "platform/core/World.h"
#include "platform/math/Color.h"

namespace motorua {

/// One scene binding: a method of a component on a target object, with an optional
/// constant argument. Without "argType", a method taking an argument gets the event's value.
struct PersistentCall {
  Ref<GameObject> target;
  std::string component;  // registered type name
  std::string method;
  std::string argType;  // "", "bool", "int", "float", "string" or "object"
  bool boolArg = false;
  int intArg = 0;
  float floatArg = 0;
  std::string stringArg;
  Ref<GameObject> objectArg;

  void reflect(Reflector& r) {
    r.field("target", target);
    r.field("component", component);
    r.field("method", method);
    r.field("argType", argType);
    r.field("bool", boolArg);
    r.field("int", intArg);
    r.field("float", floatArg);
    r.field("string", stringArg);
    r.field("object", objectArg);
  }

  /// Calls the bound method; the error is returned when the binding cannot be resolved.
  Result<void> call(World& world, const BindingArg* eventArg);

 private:
  Ref<Component> resolved_;
  const TypeRegistry::Method* method_ = nullptr;
};

namespace detail {
inline BindingArg toBindingArg() {
  return {};
}
inline BindingArg toBindingArg(bool v) {
  return {BindingArg::Kind::Bool, v, 0, 0, {}};
}
inline BindingArg toBindingArg(int v) {
  return {BindingArg::Kind::Int, false, v, static_cast<float>(v), {}};
}
inline BindingArg toBindingArg(float v) {
  return {BindingArg::Kind::Float, false, 0, v, {}};
}
inline BindingArg toBindingArg(const std::string& v) {
  return {BindingArg::Kind::String, false, 0, 0, v};
}
/// Colours have no scene-argument form; bound methods get no argument.
inline BindingArg toBindingArg(Color) {
  return {};
}
/// Other values pass what their own toBindingArg() gives, or no argument without one.
template <class T>
BindingArg toBindingArg(const T& v) {
  if constexpr (requires { v.toBindingArg(); })
    return v.toBindingArg();
  else
    return {};
}
void reportBindingError(World& world, const Component* source, const std::string& why);
}  // namespace detail

template <class... Args>
class BoundEvent {
 public:
  using Handler = std::function<void(Args...)>;
  using Id = std::uint64_t;

  /// A listener not tied to a component; removed by its id.
  Id addListener(Handler fn) { return addEntry(nullptr, {}, std::move(fn)); }
  /// A listener that is skipped once `owner` is destroyed; removeListener(owner, method)
  /// removes every registration of that pair.
  template <class T>
  Id addListener(T& owner, void (T::*method)(Args...)) {
    T* self = &owner;
    return addEntry(&owner, keyOf(method), [self, method](Args... a) { (self->*method)(a...); });
  }
  void removeListener(Id id) {
    for (auto& e : listeners_)
      if (e.id == id) e.fn = nullptr;
  }
  template <class T>
  void removeListener(T& owner, void (T::*method)(Args...)) {
    auto key = keyOf(method);
    for (auto& e : listeners_)
      if (e.owner.get() == &owner && e.hasOwner && e.key == key) e.fn = nullptr;
  }
  void removeAllListeners() {
    for (auto& e : listeners_) e.fn = nullptr;
  }
  size_t listenerCount() const {
    size_t n = 0;
    for (auto& e : listeners_) n += live(e) ? 1 : 0;
    return n;
  }

  std::vector<PersistentCall>& persistentCalls() { return calls_; }

  /// Raises the event. `source` names the widget in logged failures.
  void invoke(World& world, const Component* source, Args... args) {
    BindingArg arg = detail::toBindingArg(args...);
    const BindingArg* eventArg = sizeof...(Args) > 0 ? &arg : nullptr;
    for (size_t i = 0; i < calls_.size(); ++i) {
      world.guarded("bound call", source, [&] {
        if (auto r = calls_[i].call(world, eventArg); !r)
          detail::reportBindingError(world, source, r.error());
      });
    }
    ++depth_;
    // Listeners added during the call wait for the next one.
    size_t n = listeners_.size();
    for (size_t i = 0; i < n; ++i) {
      if (!live(listeners_[i])) continue;
      Handler fn = listeners_[i].fn;  // the listener may remove itself
      const Component* who = listeners_[i].hasOwner ? listeners_[i].owner.get() : source;
      world.guarded("listener", who, [&] { fn(args...); });
    }
    if (--depth_ == 0) std::erase_if(listeners_, [](const Entry& e) { return !e.fn; });
  }

  /// Content reads and writes the scene bindings; run-time listeners are not content.
  void reflectField(Reflector& r, std::string_view name) { r.field(name, calls_); }

 private:
  using Key = std::array<unsigned char, 16>;
  struct Entry {
    Id id;
    Ref<Component> owner;
    bool hasOwner;
    Key key;
    Handler fn;
  };
  /// Destroyed owners count as gone from the destroy call on, before the object is freed.
  static bool live(const Entry& e) {
    if (!e.fn) return false;
    if (!e.hasOwner) return true;
    const Component* c = e.owner.get();
    return c && !c->isDestroyed();
  }
  template <class M>
  static Key keyOf(M method) {
    static_assert(sizeof(M) <= sizeof(Key));
    Key k{};
    std::memcpy(k.data(), &method, sizeof(M));
    return k;
  }
  Id addEntry(Component* owner, Key key, Handler fn) {
    listeners_.push_back({++lastId_, Ref<Component>(owner), owner != nullptr, key, std::move(fn)});
    return lastId_;
  }

  std::vector<PersistentCall> calls_;
  std::vector<Entry> listeners_;
  Id lastId_ = 0;
  int depth_ = 0;
};

}  // namespace motorua
