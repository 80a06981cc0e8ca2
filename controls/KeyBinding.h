#pragma once
// A keyboard key named in content ("w", "space", "left shift"); an empty or unknown name is no
// key, which is never held.

#include <string>
#include <string_view>

#include "platform/core/Reflect.h"
#include "platform/input/Key.h"

namespace motorua {

struct KeyBinding {
  std::string name;
  Key key = Key::None;

  void reflectField(Reflector& r, std::string_view field) {
    r.value(field, name);
    key = keyFromName(name).value_or(Key::None);
  }
};

}  // namespace motorua
