/*
 * Finds four tagged objects once at start, then after each frame turns this object's place in the
 * box into fractions of the box and scales the map's far corner by them to place the marker.
 */
#include "world/MinimapNew.h"

#include "platform/core/World.h"

namespace motorua {

void MinimapNew::reflect(Reflector& r) {
  r.field("playerInMap", playerInMap);
  r.field("map2dEnd", map2dEnd);
  r.field("map3dParent", map3dParent);
  r.field("map3dEnd", map3dEnd);
}

void MinimapNew::onStart() {
  // A field keeps the reference it already had when no object carries the tag or the object lacks
  // the component.
  auto lookup = [&](const char* tag, auto& field) {
    if (GameObject* g = world().findWithTag(tag)) {
      using T = std::remove_cvref_t<decltype(*field.get())>;
      if constexpr (std::is_same_v<T, Transform>)
        field = &g->transform();
      else if (auto* c = g->getComponent<T>())
        field = c;
    }
  };
  lookup("Playerminimap", playerInMap);
  lookup("Map2dEnd", map2dEnd);
  lookup("Map3dParent", map3dParent);
  lookup("Map3dEnd", map3dEnd);
}

void MinimapNew::onAfterFrame() {
  if (!playerInMap || !map2dEnd || !map3dParent || !map3dEnd) return;
  Vec3 local = map3dParent->inverseTransformPoint(transform().position());
  Vec3 extent = map3dEnd->position() - map3dParent->position();
  if (extent.x == 0 || extent.z == 0) {
    // A box without width or depth would put infinities into the HUD: the marker stays.
    if (!flatWarned_) log().error("MinimapNew: Map3dEnd e Map3dParent coincidem em x ou z.");
    flatWarned_ = true;
    return;
  }
  // World z drives map y: local x 25 and z 50 in an extent of 100 by 200 give 0.25 twice, so a
  // corner at (400, 300) puts the marker at (100, 75).
  float fx = local.x / extent.x, fz = local.z / extent.z;
  normalized_ = {fx, fz, fz};
  Vec2 end = map2dEnd->anchoredPosition;
  mapped_ = {fx * end.x, fz * end.y, 0};
  playerInMap->anchoredPosition = {mapped_.x, mapped_.y};
}

}  // namespace motorua
