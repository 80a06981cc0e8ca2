#pragma once
// On every copy of a player bike that this device does not own, destroys the parts only the
// owner needs (its driving controls, HUD canvases, camera switch) as soon as the copy is made.

#include <string>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/net/NetworkBehaviour.h"

namespace motorua {

/// A component in the bike's tree: the object and the component's type name.
struct ComponentRef {
  Ref<GameObject> object;
  std::string type;
  void reflect(Reflector& r) {
    r.field("object", object);
    r.field("type", type);
  }
};

class RemoveComponents : public NetworkBehaviour {
 public:
  std::vector<ComponentRef> components;  // destroyed on other players' copies
  std::vector<Ref<GameObject>> objects;  // destroyed on other players' copies, after those

  void reflect(Reflector& r) override;
  void onCreate() override;
};

}  // namespace motorua
