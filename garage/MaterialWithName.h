#pragma once
// One colour slot of a bike part: which of the part renderer's materials it paints and whether
// the garage offers it.

#include <memory>
#include <string>

#include "platform/core/Reflect.h"
#include "platform/render/Material.h"

namespace motorua {

struct MaterialWithName {
  std::shared_ptr<Material> material;  // the renderer's own copy once bound; empty before
  std::string name;                    // "Primary" or "Secondary" once bound
  int index = 0;                       // material (sub-mesh) index on the part's renderer
  bool enabled = false;                // the player may recolour it

  void reflect(Reflector& r) {
    r.field("name", name);
    r.field("index", index);
    r.field("enabled", enabled);
  }
};

}  // namespace motorua
