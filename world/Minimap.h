#pragma once
// The scrolling HUD minimap: moves a map image (`player`) opposite to the local bike's ground
// position, scaled by a ratio from two reference points, so that the map scrolls under a fixed
// marker.

#include <vector>

#include "platform/core/Component.h"
#include "platform/math/Vec.h"
#include "platform/ui/RectTransform.h"

namespace motorua {

class World;

class Minimap : public Component {
 public:
  /// Entry 0 holds map lengths, entry 1 the matching world lengths (world x in x, world z in
  /// y); only their x and y are used.
  std::vector<Vec3> ReferencePoints;
  Vec2 offset;  // anchored position of `player` while the bike stands at the world origin
  Ref<RectTransform> player;

  /// Map units per world unit along world x and world z; 0 where a reference length is 0.
  Vec2 ratio() const { return ratio_; }
  /// The first Minimap to start in this World.
  static Ref<Minimap> Instance(World& world);

  /// The map offset of world point (position.x, z = position.y) from the local bike; (0, 0)
  /// while there is no local bike.
  Vec2 SetObject(Vec2 position) const;

  void reflect(Reflector& r) override;
  void onStart() override;
  void onFrame() override;

 private:
  Vec2 ratio_;
};

}  // namespace motorua
