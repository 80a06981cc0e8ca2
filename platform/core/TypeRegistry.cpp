/*
 * Answers lookups in the registry's tables: makes components by content name, names a component by
 * its runtime type, and finds bound methods.
 */
#include "platform/core/TypeRegistry.h"

namespace motorua {

std::shared_ptr<Component> TypeRegistry::create(std::string_view name) const {
  auto it = types_.find(std::string(name));
  return it == types_.end() ? nullptr : it->second.make();
}

const std::string& TypeRegistry::nameOf(const Component& c) const {
  // Static, so the reference returned for an unregistered type outlives the call.
  static const std::string none;
  auto it = names_.find(typeid(c));
  return it == names_.end() ? none : it->second;
}

const TypeRegistry::Method* TypeRegistry::findMethod(std::string_view type,
                                                     std::string_view name) const {
  auto it = methods_.find(key(type, name));
  return it == methods_.end() ? nullptr : &it->second;
}

}  // namespace motorua
