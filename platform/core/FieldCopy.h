#pragma once
// Copies reflected fields between two components of one type. Internal to platform/core.

#include <unordered_map>

namespace motorua {
class Component;
class Object;
}  // namespace motorua

namespace motorua::detail {

/// Copies every reflected field of `from` into `to`; references to objects that `remap` lists
/// are repointed to their copies, others are kept.
void copyFields(Component& from, Component& to, const std::unordered_map<Object*, Object*>& remap);

}  // namespace motorua::detail
