/*
 * Works out two map-to-world ratios at start and uses them each frame to shift the map image
 * against the local bike's position. SetObject applies the same ratios to place other points
 * relative to the bike. A per-World system remembers one instance for lookups.
 */
#include "world/Minimap.h"

#include "bike/MotoController.h"
#include "platform/core/World.h"

namespace motorua {

namespace {
struct MinimapInstance : WorldSystem {
  explicit MinimapInstance(World&) {}
  Ref<Minimap> instance;
};

/// map / world, or 0 (with an error) when the world length is 0: a 0 would put infinities
/// into the HUD.
float lengthRatio(float map, float worldLength, const char* axis, Log& log) {
  // A map length of 200 for a world length of 1000 gives 0.2 map units per world unit.
  if (worldLength != 0) return map / worldLength;
  log.error(std::string("Minimap: ReferencePoints[1].") + axis + " é 0; razão mantida em 0.");
  return 0;
}
}  // namespace

Ref<Minimap> Minimap::Instance(World& world) {
  return world.systemOrAdd<MinimapInstance>().instance;
}

void Minimap::reflect(Reflector& r) {
  r.field("ReferencePoints", ReferencePoints);
  r.field("offset", offset);
  r.field("player", player);
}

void Minimap::onStart() {
  // With fewer than two points the component also skips registration and the frame-rate setting.
  if (ReferencePoints.size() < 2) return;
  const Vec3 &map = ReferencePoints[0], &ground = ReferencePoints[1];
  ratio_ = {lengthRatio(map.x, ground.x, "x", log()), lengthRatio(map.y, ground.y, "y", log())};
  auto& inst = world().systemOrAdd<MinimapInstance>().instance;
  // An instance that is still alive keeps its place; a later Minimap takes over only when the
  // reference is empty.
  if (!inst) inst = this;
  world().app().setTargetFrameRate(60);
}

void Minimap::onFrame() {
  Ref<MotoController> bike = MotoController::Owner(world());
  if (!bike) return;
  Vec3 p = bike->transform().position();
  // World z drives the map's y. With a ratio of 0.2 and no offset, a bike at x = 50 moves the
  // image to -10.
  player->anchoredPosition = {offset.x - p.x * ratio_.x, offset.y - p.z * ratio_.y};
}

Vec2 Minimap::SetObject(Vec2 position) const {
  Ref<MotoController> bike = MotoController::Owner(world());
  if (!bike) return {};
  Vec3 p = bike->transform().position();
  // Signs are the reverse of the scrolling above: at ratio 0.2 a point at x = 100 with the bike at
  // 50 lies at +10. `offset` is not included.
  return {(position.x - p.x) * ratio_.x, (position.y - p.z) * ratio_.y};
}

}  // namespace motorua
