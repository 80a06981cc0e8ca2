#pragma once
// Scene objects: name, tag, layer, activation, transform and an ordered list of components.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Transform.h"

namespace motorua {

class World;

/// A component a platform system hears transform writes for, with its listener kind.
struct ListeningComponent {
  Component* component;
  std::uint8_t kind;
};

/// The tag of an object that was given none.
inline constexpr std::string_view kUntagged = "Untagged";

class GameObject : public Object {
 public:
  GameObject(World& world, std::string name);

  World& world() const { return world_; }
  const std::string& name() const { return name_; }
  void setName(std::string n) { name_ = std::move(n); }
  const std::string& tag() const { return tag_; }
  void setTag(std::string t);
  bool compareTag(std::string_view t) const { return tag_ == t; }
  int layer() const { return layer_; }
  void setLayer(int l) { layer_ = l; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void setActive(bool on);

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }
  GameObject* parent() const;
  int childCount() const { return transform_.childCount(); }
  /// Checked: an index out of range throws MissingReference.
  GameObject& child(int index) const { return transform_.child(index).gameObject(); }
  /// Direct child by name, or nullptr.
  GameObject* findChild(std::string_view name) const;
  /// Path of names from the root, "Root/Child/Grandchild".
  std::string path() const;
  /// Components on this object and below it that a system hears transform writes for.
  int transformListenersBelow() const { return listenersBelow_; }
  /// This object's own such components, in component order: what those systems read on a
  /// write instead of every component.
  const std::vector<ListeningComponent>& listeningComponents() const { return listening_; }
  /// Kept across scene loads (roots only; a child is detached first).
  bool persistent() const { return persistent_; }

  /// Marks an object whose pose another device owns and sends (the network layer sets it on
  /// the roots it copies from elsewhere). The physics layer keeps every body at and below such
  /// an object kinematic, whatever the body's own setting, so it follows what is sent instead
  /// of simulating on its own.
  void setRemotelyDriven(bool on);
  bool remotelyDrivenSelf() const { return remotelyDriven_; }
  /// Set on this object or on one above it.
  bool remotelyDriven() const;

  template <class T, class... Args>
  T& addComponent(Args&&... args) {
    auto c = makeComponent<T>(std::forward<Args>(args)...);
    T& ref = *c;
    attach(std::move(c));
    return ref;
  }
  /// Adds an already constructed component (the content loader uses this).
  Component& attach(std::shared_ptr<Component> c, bool runCreation = true);

  const std::vector<std::shared_ptr<Component>>& components() const { return components_; }

  template <class T>
  T* getComponent() const {
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->isDestroyed()) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> getComponents() const {
    std::vector<T*> out;
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get()); t && !c->isDestroyed()) out.push_back(t);
    return out;
  }
  /// Self first, then descendants depth-first in sibling order.
  template <class T>
  T* getComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (auto* t = getComponent<T>()) return t;
    for (auto* ch : transform_.children())
      if (auto* t = ch->gameObject().getComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> getComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    collectInChildren<T>(out, includeInactive);
    return out;
  }
  /// Self first, then ancestors.
  template <class T>
  T* getComponentInParent() const {
    for (const GameObject* g = this; g; g = g->parent())
      if (auto* t = g->getComponent<T>()) return t;
    return nullptr;
  }

 private:
  friend class World;
  friend class Transform;
  friend class Content;
  friend class ContentBuilder;
  template <class T>
  void collectInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return;
    for (auto* t : getComponents<T>()) out.push_back(t);
    for (auto* ch : transform_.children())
      ch->gameObject().collectInChildren<T>(out, includeInactive);
  }
  void refreshActive(bool parentActive);
  /// Adds n to the listener count of this object and of every ancestor.
  void countListeners(int n);

  World& world_;
  std::string name_;
  std::string tag_{kUntagged};
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;  // set when the object joins the World
  bool persistent_ = false;
  bool remotelyDriven_ = false;
  std::uint64_t order_ = 0;
  std::size_t slot_ = 0;  // index in the World's list of objects
  int listenersBelow_ = 0;
  Transform transform_;
  std::vector<std::shared_ptr<Component>> components_;
  std::vector<ListeningComponent> listening_;
};

/// Reflection slot of a Ref<T> field (see Reflect.h).
template <class T>
class RefSlotImpl final : public RefSlot {
 public:
  explicit RefSlotImpl(Ref<T>& r) : r_(r) {}
  Object* target() const override {
    T* p = r_.get();
    if constexpr (std::is_same_v<T, Transform>)
      return p ? &p->gameObject() : nullptr;
    else
      return p;
  }
  bool assignFrom(GameObject* go) override {
    if (!go) return false;
    if constexpr (std::is_same_v<T, GameObject>) {
      r_ = go;
      return true;
    } else if constexpr (std::is_same_v<T, Transform>) {
      r_ = &go->transform();
      return true;
    } else {
      T* c = go->getComponent<T>();
      if (c) r_ = c;
      return c != nullptr;
    }
  }
  bool assignExact(Object* o) override {
    if constexpr (std::is_same_v<T, Transform>) {
      auto* g = dynamic_cast<GameObject*>(o);
      if (g) r_ = &g->transform();
      return g != nullptr;
    } else {
      auto* t = dynamic_cast<T*>(o);
      if (t) r_ = t;
      return t != nullptr;
    }
  }
  void clear() override { r_.reset(); }

 private:
  Ref<T>& r_;
};

}  // namespace motorua
