/*
 * Rounds numbers for output, cuts rectangles and collects the merged mesh. MeshOut's top and box
 * both end in quad, which appends corners to one shared vertex list and indices to the list of the
 * given material; text and materials then write out what was gathered.
 */
#include "tools/citygen/Shapes.h"

#include <algorithm>

namespace motorua::citygen {

double mm(double v) {
  double r = std::round(v * 1000) / 1000;
  // Rounding -0.0004 gives -0.0, which equals 0 and would be written with its sign; this makes it
  // a plain zero.
  return r == 0 ? 0.0 : r;
}
json vec(V3 v) {
  return json::array({mm(v.x), mm(v.y), mm(v.z)});
}

std::vector<Rect> subtract(const Rect& r, Rect hole) {
  hole = {std::max(hole.x0, r.x0), std::max(hole.z0, r.z0), std::min(hole.x1, r.x1),
          std::min(hole.z1, r.z1)};
  // A hole that misses the rectangle turns empty when clipped, and the rectangle comes back whole.
  if (hole.empty()) return {r};
  std::vector<Rect> out;
  // Two full-width bands lie before and after the hole, and two side pieces only as deep as the
  // hole, so nothing overlaps. Cutting 4 ... 6 out of 0 ... 10 both ways gives two bands of 10 x 4
  // and two sides of 4 x 2.
  for (Rect part : {Rect{r.x0, r.z0, r.x1, hole.z0}, Rect{r.x0, hole.z1, r.x1, r.z1},
                    Rect{r.x0, hole.z0, hole.x0, hole.z1}, Rect{hole.x1, hole.z0, r.x1, hole.z1}})
    if (!part.empty()) out.push_back(part);
  return out;
}

void MeshOut::quad(V3 a, V3 b, V3 c, V3 d, Mat m) {
  // Three numbers make a vertex, so this is the index the first new corner will get; it must be
  // taken before the corners are appended.
  auto base = static_cast<std::uint32_t>(pos_.size() / 3);
  for (V3 p : {a, b, c, d}) pos_.insert(pos_.end(), {mm(p.x), mm(p.y), mm(p.z)});
  tris_[m].insert(tris_[m].end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

void MeshOut::top(const Rect& r, double y, Mat m) {
  quad({r.x0, y, r.z0}, {r.x0, y, r.z1}, {r.x1, y, r.z1}, {r.x1, y, r.z0}, m);
}

void MeshOut::box(const Box& b, Mat side, Mat topMat) {
  V3 h = b.size * 0.5;
  struct Face {
    V3 n, u, v;
  };
  // cross(u, v) = n, so each quad turns outward.
  const Face faces[] = {{{h.x, 0, 0}, {0, h.y, 0}, {0, 0, h.z}},
                        {{-h.x, 0, 0}, {0, 0, h.z}, {0, h.y, 0}},
                        {{0, h.y, 0}, {0, 0, h.z}, {h.x, 0, 0}},
                        {{0, 0, h.z}, {h.x, 0, 0}, {0, h.y, 0}},
                        {{0, 0, -h.z}, {0, h.y, 0}, {h.x, 0, 0}}};
  for (int i = 0; i < 5; ++i) {
    const Face& f = faces[i];
    V3 c = b.centre + b.rotate(f.n), u = b.rotate(f.u), v = b.rotate(f.v);
    // Face 2 is the one pointing up before the box is turned.
    quad(c - u - v, c + u - v, c + u + v, c - u + v, i == 2 ? topMat : side);
  }
}

std::string MeshOut::text() const {
  json j;
  j["positions"] = pos_;
  json subs = json::array();
  // Skips empty materials in the same order as materials(), so the n-th submesh belongs to the
  // n-th name there.
  for (int m = 0; m < kMatCount; ++m)
    if (has(Mat(m))) subs.push_back(tris_[m]);
  j["submeshes"] = subs;
  return j.dump() + "\n";
}

json MeshOut::materials() const {
  json list = json::array();
  for (int m = 0; m < kMatCount; ++m)
    if (has(Mat(m))) list.push_back(kMatNames[m]);
  return list;
}

}  // namespace motorua::citygen
