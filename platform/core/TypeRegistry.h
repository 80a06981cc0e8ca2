#pragma once
// Maps content type names (which may hold non-ASCII letters) to component types, and names
// the public methods that scene data binds to buttons and events.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>

#include "platform/core/Component.h"

namespace motorua {

/// Argument a scene binding passes to a bound method.
struct BindingArg {
  enum class Kind { None, Bool, Int, Float, String, Object } kind = Kind::None;
  bool b = false;
  int i = 0;
  float f = 0;
  std::string s;
  GameObject* object = nullptr;  // a scene object the binding names (show this panel ...)
};

class TypeRegistry {
 public:
  using Factory = std::function<std::shared_ptr<Component>()>;
  using Method = std::function<void(Component&, const BindingArg&)>;

  template <class T>
  void add(std::string name) {
    types_[name] = {[] { return makeComponent<T>(); }};
    names_[typeid(T)] = std::move(name);
  }
  template <class T>
  void method(std::string_view type, std::string name, void (T::*m)()) {
    methods_[key(type, name)] = [m](Component& c, const BindingArg&) { (static_cast<T&>(c).*m)(); };
  }
  template <class T, class A>
  void method(std::string_view type, std::string name, void (T::*m)(A)) {
    methods_[key(type, name)] = [m](Component& c, const BindingArg& a) {
      using D = std::decay_t<A>;
      if constexpr (std::is_same_v<D, bool>)
        (static_cast<T&>(c).*m)(a.b);
      else if constexpr (std::is_same_v<D, int>)
        (static_cast<T&>(c).*m)(a.i);
      else if constexpr (std::is_same_v<D, float>)
        (static_cast<T&>(c).*m)(a.f);
      else if constexpr (std::is_same_v<D, GameObject*>)
        (static_cast<T&>(c).*m)(a.object);
      else
        (static_cast<T&>(c).*m)(a.s);
    };
  }

  bool has(std::string_view name) const { return types_.count(std::string(name)) > 0; }
  std::shared_ptr<Component> create(std::string_view name) const;
  /// The registered name of the component's type, or "" when unregistered.
  const std::string& nameOf(const Component& c) const;
  const Method* findMethod(std::string_view type, std::string_view name) const;

 private:
  static std::string key(std::string_view type, std::string_view name) {
    return std::string(type) + "." + std::string(name);
  }
  struct Entry {
    Factory make;
  };
  std::unordered_map<std::string, Entry> types_;
  std::unordered_map<std::type_index, std::string> names_;
  std::unordered_map<std::string, Method> methods_;
};

}  // namespace motorua
