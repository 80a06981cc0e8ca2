/*
 * Carries out one scene binding: it resolves the method and component by name, builds the argument
 * and makes the call. What it finds is kept for later calls, and a failure comes back as an Error,
 * which the event logs through reportBindingError().
 */
#include "platform/ui/BoundEvent.h"

namespace motorua {

Result<void> PersistentCall::call(World& world, const BindingArg* eventArg) {
  GameObject* go = target.get();
  if (!go || go->isDestroyed())
    return Error{"the target of " + component + "." + method + " is unset or destroyed"};
  // Looked up until found, then kept: changing `component` or `method` afterwards does not change
  // the method called.
  if (!method_) {
    method_ = world.types().findMethod(component, method);
    if (!method_) return Error{"no bindable method " + component + "." + method};
  }
  Component* c = resolved_.get();
  // The kept component serves only while it is alive and on the current target. Otherwise the
  // first live component of that type name is taken.
  if (!c || c->isDestroyed() || &c->gameObject() != go) {
    c = nullptr;
    for (auto& candidate : go->components())
      if (!candidate->isDestroyed() && world.types().nameOf(*candidate) == component) {
        c = candidate.get();
        break;
      }
    if (!c) return Error{"'" + go->path() + "' has no " + component};
    resolved_ = c;
  }
  BindingArg a;
  if (argType.empty()) {
    if (eventArg) a = *eventArg;
  } else if (argType == "bool") {
    a = detail::toBindingArg(boolArg);
  } else if (argType == "int") {
    a = detail::toBindingArg(intArg);
  } else if (argType == "float") {
    a = detail::toBindingArg(floatArg);
  } else if (argType == "string") {
    a = detail::toBindingArg(stringArg);
  } else if (argType == "object") {
    GameObject* arg = objectArg.get();
    // An unset object is an error here, so the method is not called with a null one.
    if (!arg || arg->isDestroyed())
      return Error{"the object passed to " + component + "." + method + " is unset or destroyed"};
    a.kind = BindingArg::Kind::Object;
    a.object = arg;
  } else {
    return Error{"unknown argType \"" + argType + "\" for " + component + "." + method};
  }
  (*method_)(*c, a);
  return {};
}

namespace detail {
void reportBindingError(World& world, const Component* source, const std::string& why) {
  std::string where = source ? " (on '" + source->gameObject().path() + "')" : std::string();
  world.log().error("bound call failed: " + why + where);
}
}  // namespace detail

}  // namespace motorua
