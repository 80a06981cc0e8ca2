#pragma once
// A marker over a 2D map image placed where this object stands inside a 3D box marked in the
// city by two objects. The map's far corner and the marker are UI elements anchored at the
// map's origin corner, so their anchored positions are their local positions on the map.

#include "platform/core/Component.h"
#include "platform/math/Vec.h"
#include "platform/ui/RectTransform.h"

namespace motorua {

class MinimapNew : public Component {
 public:
  Ref<RectTransform> playerInMap;  // the marker
  Ref<RectTransform> map2dEnd;     // the map's far corner
  Ref<Transform> map3dParent;      // the box's origin; its local space is the box's frame
  Ref<Transform> map3dEnd;         // the box's far corner, apart from the origin in x and z

  Vec3 normalized() const { return normalized_; }
  Vec3 mapped() const { return mapped_; }

  void reflect(Reflector& r) override;
  void onStart() override;
  void onAfterFrame() override;

 private:
  Vec3 normalized_, mapped_;
  bool flatWarned_ = false;
};

}  // namespace motorua
