/*
 * Turns a parameter text into the city's files: two merged meshes, a scene, the lane graph and a
 * map picture. `generate` reads the parameters and hands them to `City`, whose `build` first gives
 * each block a kind, then builds the blocks, lays the ground, road lines and lamps, and last
 * places the activity points. The steps pass results through members, so their order counts:
 * `ground` needs the sunken block, and `points` needs its floor, its ramps and the station zones.
 * They also share one random stream, so adding, dropping or moving a draw changes whatever is
 * drawn after it.
 */
#include "tools/citygen/CityGen.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <vector>

#include "tools/citygen/Lanes.h"
#include "tools/citygen/Map.h"
#include "tools/citygen/Params.h"
#include "tools/citygen/Shapes.h"

namespace motorua::citygen {

namespace {

/// Replaces, in a copy of `j`, the texts "$self" (the object's path), "$n" (its number, from 1)
/// and the named lists.
json fill(json j, const std::string& self, int n = 0,
          const std::map<std::string, json>& lists = {}) {
  if (j.is_string()) {
    std::string s = j.get<std::string>();
    // A list name must be the whole string; it then becomes the list itself, not text. Inside a
    // longer string it is not looked up.
    if (auto it = lists.find(s); it != lists.end()) return it->second;
    auto replace = [&](const std::string& key, const std::string& by) {
      // Stepping past the inserted text keeps a replacement that contains its own key from looping
      // forever. With n = 3, "Luz$n" becomes "Luz3".
      for (size_t at = 0; (at = s.find(key, at)) != std::string::npos; at += by.size())
        s.replace(at, key.size(), by);
    };
    replace("$self", self);
    replace("$n", std::to_string(n));
    return s;
  }
  // Iterating an object visits its values, so keys are never rewritten. Numbers, booleans and
  // nulls pass through unchanged.
  if (j.is_array() || j.is_object())
    for (auto& v : j) v = fill(v, self, n, lists);
  return j;
}

// ---- the city ----

class City {
 public:
  explicit City(const Params& p) : p_(p), rng_(p.seed) {}

  Result<Files> build() {
    layOut();
    // `ground` dereferences `sunken_`, so the build has to stop here when no block was picked.
    if (!sunken_) return Error{"'sunkenSquare.contains' lies on no block"};
    for (auto& b : blocks_) block(b);
    ground();
    roads();
    lamps();
    if (auto r = points(); !r) return Error{r.error()};

    Files files;
    files["meshes/city/Streets.json"] = streets_.text();
    files["meshes/city/Structures.json"] = structures_.text();
    files["traffic/CityLanes.json"] = laneGraph(p_).dump(1) + "\n";
    // The picture reads the kinds and forecourts that `layOut` stored in the blocks.
    files["ui/CityMap.png"] = mapImage(p_, blocks_);
    // The night lights, hidden until the climate shows them.
    json luzes = group("Luzes", streetLights_);
    luzes["active"] = false;
    // Must come before the loop that copies `extraRoots_` into the scene. The root name also has
    // to match the "Luzes/..." paths that `lamps` fills in.
    extraRoots_.push_back(luzes);
    json scene;
    scene["name"] = "Game";
    json objects = json::array();
    for (auto& o : p_.objects) objects.push_back(o);
    auto drawn = [](const char* name, const char* mesh, const MeshOut& m, bool casts) {
      json r = {{"type", "MeshRenderer"}, {"mesh", mesh}, {"materials", m.materials()}};
      if (!casts) r["castShadows"] = false;
      return json{{"name", name}, {"components", json::array({r})}};
    };
    json city = {
        {"name", "City"},
        {"children", json::array({drawn("Streets", "city/Streets", streets_, false),
                                  drawn("Structures", "city/Structures", structures_, true),
                                  group("Ground", groundColliders_), group("Solids", solids_),
                                  group("Lamps", lampColliders_)})}};
    objects.push_back(city);
    for (auto& o : extraRoots_) objects.push_back(o);
    scene["objects"] = objects;
    files["scenes/Game.json"] = scene.dump(1) + "\n";
    return files;
  }

 private:
  double roadX(int i) const { return p_.roadX(i); }
  double roadZ(int j) const { return p_.roadZ(j); }
  double half() const { return p_.half(); }
  Rect bounds() const { return p_.bounds(); }

  static json group(const std::string& name, const json& children) {
    return {{"name", name}, {"children", children}};
  }
  static json boxCollider(const std::string& name, const Box& b, const std::string& tag = {},
                          bool trigger = false) {
    json o = {{"name", name}};
    if (!tag.empty()) o["tag"] = tag;
    o["position"] = vec(b.centre);
    // Angles are in degrees, pitch before yaw. An unrotated box gets no rotation entry at all.
    if (b.pitch != 0 || b.yaw != 0) o["rotation"] = json::array({mm(b.pitch), mm(b.yaw), 0.0});
    json c = {{"type", "BoxCollider"}, {"size", vec(b.size)}};
    if (trigger) c["isTrigger"] = true;
    o["components"] = json::array({c});
    return o;
  }
  /// A box that is drawn and collides; what stands up from the ground casts shadows, what
  /// lies on it does not.
  void solid(const std::string& name, const Box& b, Mat side, Mat topMat,
             const std::string& tag = {}, bool casts = true) {
    (casts ? structures_ : streets_).box(b, side, topMat);
    // The collider is recorded whichever mesh the box went to; `casts` only chooses between the
    // meshes.
    solids_.push_back(boxCollider(name, b, tag));
  }
  /// A slab of sidewalk from `bottom` up to kerb height.
  void slab(const std::string& name, const Rect& r, double bottom, Mat m) {
    // With a kerb of 0.2 and a bottom of -3, the box is 3.2 high and centred at -1.4.
    double topY = p_.kerb;
    solid(name, {{r.cx(), (topY + bottom) / 2, r.cz()}, {r.w(), topY - bottom, r.d()}}, m, m,
          "Ground", false);
  }

  void layOut() {
    // Blocks fill the gaps between roads, so n roads give n - 1 blocks along that axis.
    for (int i = 0; i + 1 < p_.roadsX; ++i)
      for (int j = 0; j + 1 < p_.roadsZ; ++j) {
        Block b;
        b.i = i, b.j = j;
        // The rectangle runs from road edge to road edge: between centre lines at 0 and 100 with a
        // half width of 5 it spans 5 to 95.
        b.rect = {roadX(i) + half(), roadZ(j) + half(), roadX(i + 1) - half(),
                  roadZ(j + 1) - half()};
        blocks_.push_back(b);
      }
    // From here on, pointers into `blocks_` are kept in several members, so the vector must not
    // grow or be reordered after this point.
    std::vector<Block*> free;
    for (auto& b : blocks_) {
      // Only the first block that contains the point becomes the sunken one; it stays out of the
      // shuffle below.
      if (b.rect.contains(p_.sunkenAt.x, p_.sunkenAt.z) && !sunken_) {
        b.kind = BlockKind::Sunken;
        sunken_ = &b;
      } else {
        free.push_back(&b);
      }
    }
    rng_.shuffle(free);
    // One cursor deals out the shuffled blocks: squares first, then stations, then buildings. Ten
    // free blocks with 2 squares and 3 stations leave 5 for buildings. If the blocks run out, the
    // loops end early without an error.
    size_t next = 0;
    for (int k = 0; k < p_.squares && next < free.size(); ++k) {
      free[next]->kind = BlockKind::Square;
      squares_.push_back(free[next++]);
    }
    for (int k = 0; k < p_.stations && next < free.size(); ++k) {
      Block& b = *free[next++];
      b.kind = BlockKind::Station;
      int side = rng_.index(0, 4);  // 0 south, 1 north, 2 west, 3 east
      // The forecourt is 36 long and 20 deep, centred on one side and touching the road. For side
      // 0 of a block spanning 0 to 90 on both axes, it covers x 27 to 63 and z 0 to 20.
      const double along = 36, depth = 20;
      const Rect& r = b.rect;
      if (side < 2) {
        double z0 = side == 0 ? r.z0 : r.z1 - depth;
        b.forecourt = {r.cx() - along / 2, z0, r.cx() + along / 2, z0 + depth};
      } else {
        double x0 = side == 2 ? r.x0 : r.x1 - depth;
        b.forecourt = {x0, r.cz() - along / 2, x0 + depth, r.cz() + along / 2};
      }
      stations_.push_back(&b);
    }
    for (size_t k = next; k < free.size(); ++k) buildingBlocks_.push_back(free[k]);
    // Points and kerbs are drawn in a fixed order whatever the shuffle did.
    auto byGrid = [](const Block* a, const Block* b) {
      return std::pair(a->i, a->j) < std::pair(b->i, b->j);
    };
    // `squares_` is not sorted: its drawn order decides which square gets the garage spot and the
    // spare ramps.
    std::sort(buildingBlocks_.begin(), buildingBlocks_.end(), byGrid);
  }

  std::string blockName(const Block& b) const {
    return "B" + std::to_string(b.i) + "_" + std::to_string(b.j);
  }

  void block(Block& b) {
    std::string name = blockName(b);
    switch (b.kind) {
      case BlockKind::Buildings:
        slab(name + "/Slab", b.rect, 0, Sidewalk);
        // The draw yields 2 or 3 lots per side; only 3 leaves a middle lot, which `buildings`
        // turns into grass.
        buildings(b, name, b.rect.inset(p_.sidewalk), rng_.index(2, 4));
        break;
      case BlockKind::Station:
        station(b, name);
        break;
      case BlockKind::Square:
        square(b, name);
        break;
      case BlockKind::Sunken:
        sunkenSquare(b, name);
        break;
    }
  }

  // Splits `area` into a grid of `lots` by `lots` and puts one building on each lot that is
  // neither the middle of a 3 by 3 grid nor in the way of a kept-clear area. Skipped lots take no
  // random draws and no building number.
  void buildings(const Block& b, const std::string& name, const Rect& area, int lots) {
    double lw = area.w() / lots, ld = area.d() / lots;
    int n = 0;
    for (int a = 0; a < lots; ++a)
      for (int c = 0; c < lots; ++c) {
        Rect lot{area.x0 + a * lw, area.z0 + c * ld, area.x0 + (a + 1) * lw,
                 area.z0 + (c + 1) * ld};
        bool inner = lots == 3 && a == 1 && c == 1;
        bool blocked = false;
        for (auto& k : b.keepClear) blocked = blocked || lot.overlaps(k);
        // A negative inset grows the rectangle, here by 2 on each side.
        if (b.kind == BlockKind::Station && lot.overlaps(b.forecourt.inset(-2))) blocked = true;
        if (inner || blocked) {
          // The grass lies 0.01 above the slab so that the two surfaces do not share a plane and
          // flicker.
          if (inner) streets_.top(lot.inset(2), p_.kerb + 0.01, Grass);
          continue;
        }
        // Each side gets its own setback. Values in a braced list are evaluated left to right, so
        // the four draws have a fixed order; as function arguments they would not.
        Rect f{lot.x0 + rng_.real(p_.setback0, p_.setback1),
               lot.z0 + rng_.real(p_.setback0, p_.setback1),
               lot.x1 - rng_.real(p_.setback0, p_.setback1),
               lot.z1 - rng_.real(p_.setback0, p_.setback1)};
        // `tallShare` is the chance of a tall building. Just one of the two height ranges is drawn
        // from.
        double h = rng_.unit() < p_.tallShare ? rng_.real(p_.tall0, p_.tall1)
                                              : rng_.real(p_.height0, p_.height1);
        // Relies on four wall materials following each other in the enum from `Wall0`.
        Mat wall = Mat(Wall0 + rng_.index(0, 4));
        solid(name + "/Building" + std::to_string(++n),
              {{f.cx(), p_.kerb + h / 2, f.cz()}, {f.w(), h, f.d()}}, wall, Roof);
      }
  }

  void station(Block& b, const std::string& name) {
    int k = 0;
    // The sidewalk leaves the forecourt out, so it stays at road height; its surface and collider
    // come from the asphalt that `ground` lays under the whole block.
    for (const Rect& r : subtract(b.rect, b.forecourt))
      slab(name + "/Slab" + std::to_string(++k), r, 0, Sidewalk);
    const Rect& f = b.forecourt;
    bool alongX = f.w() > f.d();
    // A forecourt of 36 by 20 gets a roof of 28 by 12.
    Rect roof = f.inset(4);
    const double roofY = 5.2;
    // Goes straight into the mesh, so the roof is drawn but has no collider. It is 0.4 thick
    // around 5.2, which puts its underside at 5.0, exactly where the pillars end.
    structures_.box({{roof.cx(), roofY, roof.cz()}, {roof.w(), 0.4, roof.d()}}, Canopy, Canopy);
    int pillar = 0;
    for (double x : {roof.x0 + 1, roof.x1 - 1})
      for (double z : {roof.z0 + 1, roof.z1 - 1})
        solid(name + "/Pillar" + std::to_string(++pillar),
              {{x, (roofY - 0.2) / 2, z}, {0.4, roofY - 0.2, 0.4}}, Metal, Metal);
    for (int i = 0; i < 2; ++i) {
      // The pumps stand at 30% and 70% of the roof's long side: 8.4 and 19.6 along a length of 28.
      // Their own long side is turned the same way.
      double t = i == 0 ? 0.3 : 0.7;
      V3 c = alongX ? V3{roof.x0 + t * roof.w(), 0.8, roof.cz()}
                    : V3{roof.cx(), 0.8, roof.z0 + t * roof.d()};
      solid(name + "/Pump" + std::to_string(i + 1),
            {c, alongX ? V3{1.2, 1.6, 0.6} : V3{0.6, 1.6, 1.2}}, Metal, Canopy);
    }
    // The number comes from the zones stored so far, so the name has to be made before this zone
    // is pushed.
    std::string zoneName = "Posto" + std::to_string(stationZones_.size() + 1);
    json zone = boxCollider(zoneName, {{f.cx(), 2, f.cz()}, {f.w(), 4, f.d()}}, "Posto", true);
    for (auto& c : p_.stationComponents)
      zone["components"].push_back(
          fill(c, "Postos/" + zoneName, static_cast<int>(stationZones_.size()) + 1));
    stationZones_.push_back(zone);
    // Has to be set before `buildings` runs, which drops every lot that overlaps it.
    b.keepClear.push_back(f.inset(-2));
    buildings(b, name, b.rect.inset(p_.sidewalk), 2);
  }

  void square(Block& b, const std::string& name) {
    slab(name + "/Slab", b.rect, 0, Plaza);
    Rect in = b.rect.inset(p_.sidewalk);
    const double g = 12;
    streets_.top({in.x0, in.z0, in.x0 + g, in.z0 + g}, p_.kerb + 0.01, Grass);
    streets_.top({in.x1 - g, in.z1 - g, in.x1, in.z1}, p_.kerb + 0.01, Grass);
    // Finds this square's place in the drawn order, which settles who gets the remainder below: 7
    // ramps over 3 squares are shared out as 3, 2 and 2.
    size_t index = squares_.size();
    for (size_t k = 0; k < squares_.size(); ++k)
      if (squares_[k] == &b) index = k;
    // Ramps along the square's two long edges, clear of its middle, where the garage spot and
    // the helmets go.
    int ramps = p_.ramps / p_.squares + (static_cast<int>(index) < p_.ramps % p_.squares ? 1 : 0);
    for (int r = 0; r < ramps; ++r) {
      double yaw = 90.0 * rng_.index(0, 4);
      // Ramps 0 to 3 take four separate spots: a quarter and three quarters along x, first near
      // the south edge, then near the north one.
      double t = (r % 2 == 0) ? 0.25 : 0.75;
      double z = r < 2 ? in.z0 + 16 : in.z1 - 16;
      V3 base{in.x0 + t * in.w(), p_.kerb, z};
      ramp(name + "/Ramp" + std::to_string(r + 1), base, {4, 0.5, 8}, 15, yaw);
    }
  }

  /// A ramp rising toward its own forward (yaw) at `angle` degrees, resting on `base`.
  void ramp(const std::string& name, V3 base, V3 size, double angle, double yaw) {
    double a = angle * std::numbers::pi / 180;
    // Lifts the centre so that the low edge of the top face lies exactly at `base.y` and a bike
    // meets no step. For a size of 4 by 0.5 by 8 at 15 degrees the lift is 1.035 - 0.241 = 0.794,
    // and part of the box sinks below the base.
    double lift = size.z / 2 * std::sin(a) - size.y / 2 * std::cos(a);
    // A negative pitch raises the forward end.
    solid(name, {{base.x, base.y + lift, base.z}, size, -angle, yaw}, RampMat, RampMat, "Ground");
  }

  void sunkenSquare(Block& b, const std::string& name) {
    const Rect& r = b.rect;
    // `gap` is half the ramp width, taken on both sides of the centre, so each opening is exactly
    // as wide as its ramp.
    const double w = p_.sidewalk, depth = p_.sunkenDepth, gap = p_.rampWidth / 2;
    floor_ = r.inset(w);
    // The ring of sidewalk around the square, its inner faces walls down to the floor; the
    // north and east sides open where the ramps come down from the road.
    std::vector<Rect> ring = {{r.x0, r.z1 - w, r.cx() - gap, r.z1},
                              {r.cx() + gap, r.z1 - w, r.x1, r.z1},
                              {r.x0, r.z0, r.x1, r.z0 + w},
                              {r.x0, r.z0 + w, r.x0 + w, r.z1 - w},
                              {r.x1 - w, r.z0 + w, r.x1, r.cz() - gap},
                              {r.x1 - w, r.cz() + gap, r.x1, r.z1 - w}};
    // The west and east strips stop short of the south and north ones, so no two pieces overlap at
    // the corners.
    for (size_t k = 0; k < ring.size(); ++k)
      slab(name + "/Ring" + std::to_string(k + 1), ring[k], -depth, Sidewalk);
    streets_.top(floor_, -depth, Asphalt);
    // The collider is 1 thick with its top at the floor. `ground` cuts this block out, so nothing
    // else carries a bike here.
    groundColliders_.push_back(boxCollider(
        name + "Floor", {{floor_.cx(), -depth - 0.5, floor_.cz()}, {floor_.w(), 1, floor_.d()}},
        "Ground"));
    // Each ramp's top runs from the road edge at road height down to the floor; the box goes on
    // a metre further, below the floor, so the foot has no step.
    double slope = std::atan2(depth, p_.rampLength);
    double length = std::hypot(depth, p_.rampLength) + 1, t = 0.5;
    // `top` is the middle of the ramp's upper edge and `yaw` points uphill, toward the road: 0 for
    // north, 90 for east.
    auto rampAt = [&](const std::string& n, V3 top, double yaw) {
      Box bx{{}, {p_.rampWidth, t, length}, -slope * 180 / std::numbers::pi, yaw};
      // The top end's upper edge sits on the road edge; the box centre lies half a length
      // down the slope and half a thickness below its top.
      V3 downSlope = bx.rotate({0, 0, -1}), down = bx.rotate({0, -1, 0});
      bx.centre = top + downSlope * (length / 2) + down * (t / 2);
      structures_.box(bx, RampMat, Asphalt);
      solids_.push_back(boxCollider(n, bx, "Ground"));
      // An upright rectangle from the road edge to the box centre, widened by the ramp width on
      // every side; `points` rejects a sunken point that falls inside it.
      rampFootprints_.push_back({std::min(top.x, bx.centre.x) - p_.rampWidth,
                                 std::min(top.z, bx.centre.z) - p_.rampWidth,
                                 std::max(top.x, bx.centre.x) + p_.rampWidth,
                                 std::max(top.z, bx.centre.z) + p_.rampWidth});
    };
    rampAt(name + "/RampNorth", {r.cx(), 0, r.z1}, 0);
    rampAt(name + "/RampEast", {r.x1, 0, r.cz()}, 90);
  }

  // Covers everything except the sunken block with asphalt at height 0, including the land under
  // the other blocks, then closes the city with walls. Needs `sunken_` to be set.
  void ground() {
    Rect all = bounds();
    int k = 0;
    for (const Rect& r : subtract(all, sunken_->rect)) {
      streets_.top(r, 0, Asphalt);
      // Tiles no wider than a block: rays against a kilometre-wide box lose centimetres.
      int nx = static_cast<int>(std::ceil(r.w() / p_.pitch)),
          nz = static_cast<int>(std::ceil(r.d() / p_.pitch));
      for (int a = 0; a < nx; ++a)
        for (int c = 0; c < nz; ++c) {
          Rect t{r.x0 + a * r.w() / nx, r.z0 + c * r.d() / nz, r.x0 + (a + 1) * r.w() / nx,
                 r.z0 + (c + 1) * r.d() / nz};
          // Each box is 1 thick and centred at -0.5, so its top is level with the road.
          groundColliders_.push_back(boxCollider(
              "Road" + std::to_string(++k), {{t.cx(), -0.5, t.cz()}, {t.w(), 1, t.d()}}, "Ground"));
        }
    }
    // A low wall round the city keeps riders on the map.
    const double t = 1, h = 2.5;
    Rect o = all;
    // The walls stand just outside the bounds and take no road space. The first two are longer by
    // a thickness at each end, which closes the corners.
    const Box walls[] = {{{o.cx(), h / 2, o.z0 - t / 2}, {o.w() + 2 * t, h, t}},
                         {{o.cx(), h / 2, o.z1 + t / 2}, {o.w() + 2 * t, h, t}},
                         {{o.x0 - t / 2, h / 2, o.cz()}, {t, h, o.d()}},
                         {{o.x1 + t / 2, h / 2, o.cz()}, {t, h, o.d()}}};
    int n = 0;
    for (const Box& wall : walls) solid("Wall" + std::to_string(++n), wall, Wall0, Roof);
  }

  /// The double yellow line between the two lanes of each road segment.
  void roads() {
    // Each stripe covers 0.06 to 0.18 from the centre line, leaving a gap of 0.12 between them.
    // The height of 0.01 keeps them off the asphalt's plane.
    const double lw = 0.12, off = 0.12, y = 0.01;
    for (int i = 0; i < p_.roadsX; ++i)
      for (int j = 0; j + 1 < p_.roadsZ; ++j) {
        // Segments end at the edges of the crossing roads, so the crossings carry no lines.
        double x = roadX(i), z0 = roadZ(j) + half(), z1 = roadZ(j + 1) - half();
        for (double s : {-off, off})
          streets_.top({x + s - lw / 2, z0, x + s + lw / 2, z1}, y, Line);
      }
    for (int j = 0; j < p_.roadsZ; ++j)
      for (int i = 0; i + 1 < p_.roadsX; ++i) {
        double z = roadZ(j), x0 = roadX(i) + half(), x1 = roadX(i + 1) - half();
        for (double s : {-off, off})
          streets_.top({x0, z + s - lw / 2, x1, z + s + lw / 2}, y, Line);
      }
  }

  // Returns null for a point on a road or outside the grid; `lamps` uses that to skip crossings at
  // the city's edge that have no block on that corner.
  const Block* blockAt(double x, double z) const {
    for (auto& b : blocks_)
      if (b.rect.contains(x, z)) return &b;
    return nullptr;
  }

  /// Two lamps at every crossing, on its north-east and south-west corners.
  void lamps() {
    int n = 0;
    const double in = 1.2, poleH = 6;
    for (int i = 0; i < p_.roadsX; ++i)
      for (int j = 0; j < p_.roadsZ; ++j)
        for (double s : {1.0, -1.0}) {
          // Moves from the crossing's centre past both road edges and 1.2 onto the corner block.
          double x = roadX(i) + s * (half() + in), z = roadZ(j) + s * (half() + in);
          const Block* b = blockAt(x, z);
          if (!b) continue;
          // Keeps poles off the forecourts, which lie at road height and not at `kerb`.
          if (b->kind == BlockKind::Station && b->forecourt.contains(x, z)) continue;
          double base = p_.kerb;
          // Counted only after the checks above, so lamp numbers have no gaps and match the light
          // of the same number.
          std::string name = "Lamp" + std::to_string(++n);
          Box pole{{x, base + poleH / 2, z}, {0.2, poleH, 0.2}};
          structures_.box(pole, Metal, Metal);
          lampColliders_.push_back(boxCollider(name, pole));
          // The arm is 1.6 long and starts at the pole, so its centre is 0.8 toward the road. The
          // head, 1.5 from a pole that stands 1.2 behind the kerb, hangs 0.3 over the road.
          double ax = x - s * 0.8;
          structures_.box({{ax, base + poleH - 0.1, z}, {1.6, 0.12, 0.12}}, Metal, Metal);
          structures_.box({{x - s * 1.5, base + poleH - 0.25, z}, {0.6, 0.18, 0.35}}, LampHead,
                          Metal);
          json light = point("Luz" + std::to_string(n), {x - s * 1.5, base + poleH - 0.6, z}, 0);
          light["components"] = json::array();
          // Lights get their own group, apart from the poles, so that `build` can switch all of
          // them off at once.
          for (auto& comp : p_.streetLightComponents)
            light["components"].push_back(fill(comp, "Luzes/Luz" + std::to_string(n), n));
          streetLights_.push_back(light);
        }
  }

  struct Segment {
    // `road` picks the road across the grid; `index` picks the stretch between crossings `index`
    // and `index + 1`.
    bool alongZ;  // a road of constant x, running north-south
    int road, index;
  };
  /// A point in the right-hand lane of a segment, `t` along it (0 ... 1) in the travel
  /// direction, `lane` metres right of the centre line; and the heading.
  std::pair<V3, double> onSegment(const Segment& s, bool forward, double t, double lane) const {
    // `t` counts from where the traffic enters. With ends at 5 and 95, t = 0.3 gives 32 going
    // forward and 68 going back.
    if (s.alongZ) {
      double x = roadX(s.road), z0 = roadZ(s.index) + half(), z1 = roadZ(s.index + 1) - half();
      double z = forward ? z0 + t * (z1 - z0) : z1 - t * (z1 - z0);
      return {{x + (forward ? lane : -lane), 0, z}, forward ? 0.0 : 180.0};
    }
    double z = roadZ(s.road), x0 = roadX(s.index) + half(), x1 = roadX(s.index + 1) - half();
    double x = forward ? x0 + t * (x1 - x0) : x1 - t * (x1 - x0);
    // Facing east, right is toward -z, so the sign is the reverse of the north-south case.
    return {{x, 0, z + (forward ? -lane : lane)}, forward ? 90.0 : 270.0};
  }

  static json point(const std::string& name, V3 p, double yaw, const std::string& tag = {}) {
    json o = {{"name", name}};
    if (!tag.empty()) o["tag"] = tag;
    o["position"] = vec(p);
    if (yaw != 0) o["rotation"] = json::array({0.0, mm(yaw), 0.0});
    return o;
  }

  // Places everything with a position in play and appends it to `extraRoots_`. The draws follow a
  // fixed sequence: segments, spawns, police, kerbs, then helmets. Fails when the sunken point is
  // off the floor or too few kerbs remain.
  Result<void> points() {
    const Rect& fl = floor_;
    if (!fl.contains(p_.sunkenAt.x, p_.sunkenAt.z))
      return Error{"'sunkenSquare.contains' lies on the ring round the square, not its floor"};
    for (auto& f : rampFootprints_)
      if (f.contains(p_.sunkenAt.x, p_.sunkenAt.z))
        return Error{"'sunkenSquare.contains' lies on a ramp of the sunken square"};

    // Road segments in a drawn order, each used once.
    std::vector<Segment> segments;
    for (int i = 0; i < p_.roadsX; ++i)
      for (int j = 0; j + 1 < p_.roadsZ; ++j) segments.push_back({true, i, j});
    for (int j = 0; j < p_.roadsZ; ++j)
      for (int i = 0; i + 1 < p_.roadsX; ++i) segments.push_back({false, j, i});
    // Spawns and police cars share this list and one cursor, so no two of them land on the same
    // segment. Once it is used up, fewer are placed and no error is raised.
    rng_.shuffle(segments);
    size_t nextSegment = 0;
    // A quarter of the road width is the middle of a lane: 2 from the centre line on a road 8
    // wide.
    const double lane = p_.roadWidth / 4;

    json spawns = json::array();
    for (int k = 0; k < p_.spawns && nextSegment < segments.size(); ++k) {
      bool fwd = rng_.unit() < 0.5;
      auto [pos, yaw] = onSegment(segments[nextSegment++], fwd, 0.5, lane);
      // A point placed by hand still takes its draw and its segment, so the rest of the city
      // stays as the seed makes it.
      if (k < static_cast<int>(p_.spawnAt.size())) {
        // The third value is the heading in degrees, not a height.
        const auto& [x, z, y] = p_.spawnAt[static_cast<size_t>(k)];
        pos = V3{x, 0, z};
        yaw = y;
      }
      spawns.push_back(point("Spawn" + std::to_string(k + 1), pos, yaw, "Spawner"));
    }
    extraRoots_.push_back(group("Spawners", spawns));

    json cars = json::array(), carPoints = json::array();
    for (int k = 0; k < p_.police && nextSegment < segments.size(); ++k) {
      bool fwd = rng_.unit() < 0.5;
      // Parked on the sidewalk, clear of the lane where traffic passes.
      auto [pos, yaw] = onSegment(segments[nextSegment++], fwd, 0.3, half() + 0.95);
      pos.y = p_.kerb;
      std::string name = "Policia" + std::to_string(k + 1);
      json car = point(name, pos, yaw, "Policias/Policia" + std::to_string(k + 1));
      car["template"] = fill(p_.policeTemplate, name, k + 1);
      json comps = json::array();
      for (auto& c : p_.policeComponents) comps.push_back(fill(c, name, k + 1));
      if (!comps.empty()) car["components"] = comps;
      cars.push_back(car);
      // Keeps the car's starting pose as a separate point under "PoliciaPontos".
      carPoints.push_back(point("Police" + std::to_string(k + 1) + "Position", pos, yaw));
    }
    // The cars are roots without a group, which is why `fill` gets the bare name as their path.
    for (auto& c : cars) extraRoots_.push_back(c);
    extraRoots_.push_back(group("PoliciaPontos", carPoints));

    // Kerbside points: the middle of a block side, in the road a metre from the kerb, where a
    // bike stops.
    struct Kerb {
      const Block* b;
      int side;
    };
    std::vector<Kerb> kerbs;
    for (const Block* b : buildingBlocks_)
      for (int side = 0; side < 4; ++side) kerbs.push_back({b, side});
    rng_.shuffle(kerbs);
    size_t nextKerb = 0;
    // Allows one point per block, so pick-ups, deliveries and the two passenger zones together
    // need that many building blocks: 5 and 6 points need 13.
    std::set<const Block*> used;
    // Hands out the next shuffled kerb whose block is still unused, or null when none is left;
    // callers must test for null before reading the point.
    auto kerbPoint = [&](const std::string& name) -> json {
      while (nextKerb < kerbs.size() && used.count(kerbs[nextKerb].b)) ++nextKerb;
      if (nextKerb >= kerbs.size()) return nullptr;
      Kerb k = kerbs[nextKerb++];
      used.insert(k.b);
      const Rect& r = k.b->rect;
      // Sides 0 to 3 are south, north, west and east.
      V3 p = k.side == 0   ? V3{r.cx(), 0, r.z0 - 1}
             : k.side == 1 ? V3{r.cx(), 0, r.z1 + 1}
             : k.side == 2 ? V3{r.x0 - 1, 0, r.cz()}
                           : V3{r.x1 + 1, 0, r.cz()};
      return point(name, p, 0);
    };
    json pickUps = json::array(), deliveries = json::array(), pickPaths = json::array(),
         deliverPaths = json::array();
    for (int k = 0; k < p_.pickUps; ++k) {
      json pt = kerbPoint("Coleta" + std::to_string(k + 1));
      if (pt.is_null()) return Error{"too few building blocks for the delivery points"};
      // The path has to agree with the group name given below, since the delivery components find
      // the points by it.
      pickPaths.push_back("PontosColeta/" + pt["name"].get<std::string>());
      pickUps.push_back(pt);
    }
    for (int k = 0; k < p_.deliveries; ++k) {
      json pt = kerbPoint("Entrega" + std::to_string(k + 1));
      if (pt.is_null()) return Error{"too few building blocks for the delivery points"};
      deliverPaths.push_back("PontosEntrega/" + pt["name"].get<std::string>());
      deliveries.push_back(pt);
    }
    extraRoots_.push_back(group("PontosColeta", pickUps));
    extraRoots_.push_back(group("PontosEntrega", deliveries));
    if (!p_.delivery.empty()) {
      json ds = {{"name", "DeliverySystem"}, {"components", json::array()}};
      for (auto& c : p_.delivery)
        ds["components"].push_back(
            fill(c, "DeliverySystem", 1,
                 {{"$pickUpPoints", pickPaths}, {"$deliveryPoints", deliverPaths}}));
      extraRoots_.push_back(ds);
    }

    // The passenger's zones straddle a kerb: the bike rides in along the road.
    auto zone = [&](const std::string& name, const json& comps) -> Result<void> {
      json pt = kerbPoint(name);
      if (pt.is_null()) return Error{"too few building blocks for the passenger zones"};
      // A height of 3 centred at 1.5 rests on the road. Being 8 wide and centred 1 out from the
      // kerb, the zone reaches 3 into the block and 5 onto the road.
      V3 c{pt["position"][0].get<double>(), 1.5, pt["position"][2].get<double>()};
      json z = boxCollider(name, {c, {8, 3, 8}}, {}, true);
      for (auto& comp : comps) z["components"].push_back(fill(comp, name));
      extraRoots_.push_back(z);
      return {};
    };
    if (auto r = zone("CaronaEmbarque", p_.pickUpZoneComponents); !r) return r;
    if (auto r = zone("CaronaDesembarque", p_.dropOffZoneComponents); !r) return r;

    json stations = json::array();
    for (auto& z : stationZones_) stations.push_back(z);
    extraRoots_.push_back(group("Postos", stations));

    // The garage spot in the middle of the first square; helmets in the others.
    const Rect& g = squares_[0]->rect;
    // The pad lies at 0.015 above the slab, just over the 0.01 used for grass.
    streets_.top(Rect{g.cx() - 5, g.cz() - 5, g.cx() + 5, g.cz() + 5}, p_.kerb + 0.015, Pad);
    extraRoots_.push_back(point("OficinaPlace", {g.cx(), p_.kerb, g.cz()}, 0));
    json helmets = json::array();
    for (int k = 0; k < p_.helmets; ++k) {
      // Starts at the second square and wraps around: with 3 squares, helmets go to squares 1, 2,
      // 0, 1 and so on. With a single square they share it with the garage spot.
      const Rect& s = squares_[(k + 1) % squares_.size()]->rect;
      std::string name = "Capacete" + std::to_string(k + 1);
      V3 c{s.cx() + rng_.real(-8, 8), p_.kerb + 0.6, s.cz() + rng_.real(-8, 8)};
      json h = boxCollider(name, {c, {1.2, 1.2, 1.2}}, {}, true);
      h["children"] = json::array(
          {{{"name", "Model"},
            {"scale", json::array({0.45, 0.45, 0.45})},
            {"components", json::array({{{"type", "MeshRenderer"},
                                         {"mesh", "sphere"},
                                         {"materials", json::array({"city/Helmet"})}}})}}});
      for (auto& comp : p_.helmetComponents)
        h["components"].push_back(fill(comp, "Capacetes/" + name, k + 1));
      helmets.push_back(h);
    }
    extraRoots_.push_back(group("Capacetes", helmets));
    return {};
  }

  // Held by reference, so the parameters must outlive the `City`.
  const Params& p_;
  Rng rng_;
  std::vector<Block> blocks_;
  Block* sunken_ = nullptr;
  std::vector<Block*> squares_, stations_, buildingBlocks_;
  Rect floor_{};
  std::vector<Rect> rampFootprints_;
  // The city in two merged meshes: the streets (roads, sidewalks, squares: flat, casting no
  // shadow, so the shadow map skips the ground) and the structures standing on them.
  MeshOut streets_, structures_;
  json groundColliders_ = json::array(), solids_ = json::array(), lampColliders_ = json::array();
  json stationZones_ = json::array();
  // Top-level scene objects in the order they were added; `build` puts them after the objects from
  // the parameters and the city itself.
  json extraRoots_ = json::array();
  json streetLights_ = json::array();
};

}  // namespace

Result<Files> generate(const std::string& paramsJson) {
  auto p = readParams(paramsJson);
  if (!p) return Error{p.error()};
  // `p` stays alive until `build` returns, as the reference inside `City` requires.
  City city(p.value());
  return city.build();
}

}  // namespace motorua::citygen
