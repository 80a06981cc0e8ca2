/*
 * Keeps a scene object's tag, components, activation and remote driving in step with its World and
 * its place in the hierarchy. The setters return early when their value is unchanged, so the World
 * is not told again. Activation is pushed down and cached in each object, listener counts are
 * added up towards the root, and remote driving is looked up through the ancestors on each query.
 */
#include "platform/core/GameObject.h"

#include "platform/core/World.h"

namespace motorua {

GameObject::GameObject(World& world, std::string name)
    : world_(world), name_(std::move(name)), transform_(*this) {}

void GameObject::setTag(std::string t) {
  if (t == tag_) return;
  world_.tagChanged(tag_, t);
  tag_ = std::move(t);
}

GameObject* GameObject::parent() const {
  return transform_.parent() ? &transform_.parent()->gameObject() : nullptr;
}

GameObject* GameObject::findChild(std::string_view name) const {
  for (auto* c : transform_.children())
    if (c->gameObject().name() == name) return &c->gameObject();
  return nullptr;
}

std::string GameObject::path() const {
  std::string p = name_;
  for (GameObject* g = parent(); g; g = g->parent()) p = g->name() + "/" + p;
  return p;
}

Component& GameObject::attach(std::shared_ptr<Component> c, bool runCreation) {
  c->owner_ = this;
  Component& ref = *c;
  components_.push_back(std::move(c));
  if (ref.transformListener()) {
    listening_.push_back({&ref, ref.transformListener()});
    countListeners(1);
  }
  // Told last, when owner, component list and listener counts already include the component.
  world_.componentAttached(ref, runCreation);
  return ref;
}

void GameObject::countListeners(int n) {
  if (n == 0) return;
  for (GameObject* g = this; g; g = g->parent()) g->listenersBelow_ += n;
}

void GameObject::setRemotelyDriven(bool on) {
  if (remotelyDriven_ == on) return;
  // Compares the inherited result, not the flag: under a driven parent, switching this flag
  // changes nothing and stays silent.
  bool before = remotelyDriven();
  remotelyDriven_ = on;
  if (remotelyDriven() != before) world_.remoteDrivingChanged(*this);
}

bool GameObject::remotelyDriven() const {
  for (const GameObject* g = this; g; g = g->parent())
    if (g->remotelyDriven_) return true;
  return false;
}

void GameObject::setActive(bool on) {
  if (activeSelf_ == on) return;
  activeSelf_ = on;
  GameObject* p = parent();
  refreshActive(p ? p->activeInHierarchy() : true);
}

void GameObject::refreshActive(bool parentActive) {
  bool now = activeSelf_ && parentActive;
  // Children depend on this object only through this value, so an unchanged result ends the walk.
  // An object that is itself switched off keeps its subtree off here.
  if (now == activeInHierarchy_) return;
  activeInHierarchy_ = now;
  // Parents before children on activation; children first on deactivation, as the calls
  // to disable run bottom-up.
  if (now) {
    world_.objectActivated(*this);
    for (size_t i = 0; i < transform_.children().size(); ++i)
      transform_.children()[i]->gameObject().refreshActive(true);
  } else {
    for (size_t i = 0; i < transform_.children().size(); ++i)
      transform_.children()[i]->gameObject().refreshActive(false);
    world_.objectDeactivated(*this);
  }
}

}  // namespace motorua
