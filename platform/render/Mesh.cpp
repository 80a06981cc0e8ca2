/*
 * Makes meshes in two ways: built-in shapes by name, and JSON text. The shapes go through Builder,
 * which collects vertices and triangles and computes the bounds at the end. parseMesh() checks the
 * positions first, then checks each index against them, and only then derives normals and bounds.
 * Both ways hand out const meshes, so a shape is finished before anyone shares it.
 */
#include "platform/render/Mesh.h"

#include <nlohmann/json.hpp>

#include <cmath>

#include "platform/math/Scalar.h"

namespace motorua {

namespace {

// Triangles are wound so that cross(b - a, c - a) points out of the surface.
class Builder {
 public:
  explicit Builder(std::string name) { mesh_->name = std::move(name); }
  std::uint32_t vertex(Vec3 p, Vec3 n) {
    mesh_->positions.push_back(p);
    mesh_->normals.push_back(n);
    return static_cast<std::uint32_t>(mesh_->positions.size() - 1);
  }
  // Builder fills only the first sub-mesh; twoTone() splits it later where two are wanted.
  void triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
    auto& t = mesh_->submeshes[0];
    t.push_back(a), t.push_back(b), t.push_back(c);
  }
  std::shared_ptr<const Mesh> done() {
    mesh_->computeBounds();
    return mesh_;
  }
  /// A ring of vertices at height y, radius r, with normals from `normalOf`.
  template <class N>
  std::uint32_t ring(int segments, float y, float r, N normalOf) {
    std::uint32_t first = static_cast<std::uint32_t>(mesh_->positions.size());
    // Makes segments + 1 vertices: the last repeats the first, so band() can use i + 1 without
    // wrapping. The angle starts at +z and turns towards +x.
    for (int i = 0; i <= segments; ++i) {
      float a = 2 * kPi * static_cast<float>(i) / static_cast<float>(segments);
      Vec3 dir{std::sin(a), 0, std::cos(a)};
      vertex(Vec3{dir.x * r, y, dir.z * r}, normalOf(dir));
    }
    return first;
  }
  /// Joins two rings made by ring() with the same segment count.
  void band(std::uint32_t lower, std::uint32_t upper, int segments) {
    // Splits each quad along a-c. At angle 0, b - a points along +x and c - a along +x and +y, so
    // their cross product is +z, outward.
    for (int i = 0; i < segments; ++i) {
      std::uint32_t a = lower + i, b = lower + i + 1, c = upper + i + 1, d = upper + i;
      triangle(a, b, c);
      triangle(a, c, d);
    }
  }

 private:
  std::shared_ptr<Mesh> mesh_ = [] {
    auto m = std::make_shared<Mesh>();
    m->submeshes.resize(1);
    return m;
  }();
};

// A unit cube with four vertices per face, 24 in all, because corners shared between faces
// couldn't keep flat normals.
std::shared_ptr<const Mesh> box() {
  Builder b("box");
  const Vec3 axes[3] = {Vec3::right(), Vec3::up(), Vec3::forward()};
  for (int axis = 0; axis < 3; ++axis)
    for (float sign : {1.0f, -1.0f}) {
      Vec3 n = axes[axis] * sign;
      // The sign flips u together with n but leaves v, so the winding stays outward on the
      // negative faces too.
      Vec3 u = axes[(axis + 1) % 3] * sign;
      Vec3 v = axes[(axis + 2) % 3];
      Vec3 c = n * 0.5f;
      auto p0 = b.vertex(c - u * 0.5f - v * 0.5f, n);
      auto p1 = b.vertex(c + u * 0.5f - v * 0.5f, n);
      auto p2 = b.vertex(c + u * 0.5f + v * 0.5f, n);
      auto p3 = b.vertex(c - u * 0.5f + v * 0.5f, n);
      // cross(u, v) = n for these axis pairs, so p0 p1 p2 turns toward n.
      b.triangle(p0, p1, p2);
      b.triangle(p0, p2, p3);
    }
  return b.done();
}

/// Latitude rings from the bottom pole to the top, sphere of radius r centred at y = 0,
/// with the upper hemisphere raised by `lift` and the lower one lowered by it (capsules).
std::shared_ptr<const Mesh> roundBody(std::string name, float r, float lift) {
  Builder b(std::move(name));
  const int segments = 24, rings = 16;
  std::uint32_t previous = 0;
  for (int j = 0; j <= rings; ++j) {
    // Runs from -90 to +90 degrees in 17 rings. The pole rings shrink to a point, so half the
    // triangles beside them have no area.
    float lat = -kPi / 2 + kPi * static_cast<float>(j) / rings;
    float y = std::sin(lat), rr = std::cos(lat);
    // For the capsule, r = 0.5 and lift = 0.5 put the poles at y = -1 and 1. Normals ignore the
    // lift, as moving a half doesn't turn its surface.
    float offset = j < rings / 2 ? -lift : (j > rings / 2 ? lift : 0);
    auto ringAt = [&](float off) {
      return b.ring(segments, y * r + off, rr * r, [&](Vec3 d) {
        return Vec3{d.x * rr, y, d.z * rr};
      });
    };
    if (j == rings / 2 && lift > 0) {
      // The equator is doubled so the straight middle of a capsule gets its own band.
      auto low = ringAt(-lift);
      b.band(previous, low, segments);
      previous = ringAt(lift);
      b.band(low, previous, segments);
      continue;
    }
    auto current = ringAt(offset);
    if (j > 0) b.band(previous, current, segments);
    previous = current;
  }
  return b.done();
}

std::shared_ptr<const Mesh> cylinder() {
  Builder b("cylinder");
  const int segments = 24;
  auto side = [](Vec3 d) { return d; };
  auto low = b.ring(segments, -1, 0.5f, side);
  auto high = b.ring(segments, 1, 0.5f, side);
  b.band(low, high, segments);
  for (float y : {-1.0f, 1.0f}) {
    Vec3 n{0, y, 0};
    // The caps need vertices of their own because their normals differ from the side's. As y is -1
    // or 1, n serves as both the centre point and the unit normal.
    auto centre = b.vertex(n, n);
    auto rim = b.ring(segments, y, 0.5f, [&](Vec3) { return n; });
    for (int i = 0; i < segments; ++i) {
      // The rim turns from +z to +x, which faces up, so the bottom cap swaps two corners to face
      // down.
      if (y > 0)
        b.triangle(centre, rim + i, rim + i + 1);
      else
        b.triangle(centre, rim + i + 1, rim + i);
    }
  }
  return b.done();
}

// A 10 x 10 square that faces up only; with back faces culled it can't be seen from below.
std::shared_ptr<const Mesh> plane() {
  Builder b("plane");
  Vec3 n = Vec3::up();
  auto p0 = b.vertex({-5, 0, -5}, n);
  auto p1 = b.vertex({5, 0, -5}, n);
  auto p2 = b.vertex({5, 0, 5}, n);
  auto p3 = b.vertex({-5, 0, 5}, n);
  // cross(+z, +x) = +y: p0 p3 p2 turns upward.
  b.triangle(p0, p3, p2);
  b.triangle(p0, p2, p1);
  return b.done();
}

}  // namespace

void Mesh::computeBounds() {
  if (positions.empty()) {
    boundsCenter = {};
    boundsRadius = 0;
    return;
  }
  Vec3 lo = positions[0], hi = positions[0];
  for (Vec3 p : positions)
    for (int i = 0; i < 3; ++i) {
      lo[i] = std::min(lo[i], p[i]);
      hi[i] = std::max(hi[i], p[i]);
    }
  // The centre is that of the axis-aligned box and the radius reaches the farthest vertex, so the
  // sphere holds them all but needn't be the smallest. The unit box gives a radius of about 0.866.
  boundsCenter = (lo + hi) * 0.5f;
  boundsRadius = 0;
  for (Vec3 p : positions) boundsRadius = std::max(boundsRadius, distance(p, boundsCenter));
}

void Mesh::computeNormals() {
  normals.assign(positions.size(), Vec3{});
  for (auto& tris : submeshes)
    for (size_t i = 0; i + 2 < tris.size(); i += 3) {
      Vec3 a = positions[tris[i]], b = positions[tris[i + 1]], c = positions[tris[i + 2]];
      // Left unnormalized on purpose: its length is twice the triangle's area, so larger triangles
      // weigh more in a shared vertex's normal.
      Vec3 n = cross(b - a, c - a);
      for (size_t k = 0; k < 3; ++k) normals[tris[i + k]] += n;
    }
  for (Vec3& n : normals) n = n.normalized();
}

namespace {
/// The same shape in two sub-meshes: the faces turned up (the top) in the second, the rest in
/// the first, so a part can carry a body colour and an accent colour.
std::shared_ptr<const Mesh> twoTone(const Mesh& one, std::string name) {
  auto m = std::make_shared<Mesh>(one);
  m->name = std::move(name);
  // The copy carries the source's slot, which belongs to the source's GPU buffers; 0 marks it as
  // not uploaded.
  m->backendSlot = 0;
  const auto tris = one.submeshes[0];
  m->submeshes.assign(2, {});
  for (size_t i = 0; i + 2 < tris.size(); i += 3) {
    bool up = true;
    // A triangle counts as top only if all three normals point up. The box puts 2 triangles in the
    // second sub-mesh and 10 in the first.
    for (size_t k = 0; k < 3; ++k) up = up && one.normals[tris[i + k]].y > 0.5f;
    auto& out = m->submeshes[up ? 1 : 0];
    out.insert(out.end(), tris.begin() + long(i), tris.begin() + long(i) + 3);
  }
  return m;
}
}  // namespace

// Keep this list in step with makePrimitive(), which must accept the same names.
bool isPrimitiveName(std::string_view name) {
  return name == "box" || name == "sphere" || name == "cylinder" || name == "capsule" ||
         name == "plane" || name == "box2" || name == "cylinder2";
}

// Every call builds a new mesh, so two calls with one name share nothing.
Result<std::shared_ptr<const Mesh>> makePrimitive(std::string_view name) {
  if (name == "box") return box();
  if (name == "sphere") return roundBody("sphere", 0.5f, 0);
  if (name == "capsule") return roundBody("capsule", 0.5f, 0.5f);
  if (name == "cylinder") return cylinder();
  if (name == "plane") return plane();
  if (name == "box2") return twoTone(*box(), "box2");
  if (name == "cylinder2") return twoTone(*cylinder(), "cylinder2");
  return Error{"unknown primitive \"" + std::string(name) + "\""};
}

Result<std::shared_ptr<const Mesh>> parseMesh(std::string_view text, std::string name) {
  // The false turns exceptions off: bad text comes back as a discarded value, tested next.
  auto j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return Error{name + ": not a JSON object"};
  auto mesh = std::make_shared<Mesh>();
  mesh->name = name;
  auto pos = j.find("positions");
  if (pos == j.end() || !pos->is_array() || pos->size() % 3 != 0 || pos->empty())
    return Error{name + ": \"positions\" must hold x, y, z triples"};
  for (size_t i = 0; i < pos->size(); i += 3) {
    if (!(*pos)[i].is_number() || !(*pos)[i + 1].is_number() || !(*pos)[i + 2].is_number())
      return Error{name + ": \"positions\" must hold numbers"};
    mesh->positions.push_back(
        {(*pos)[i].get<float>(), (*pos)[i + 1].get<float>(), (*pos)[i + 2].get<float>()});
  }
  auto readList = [&](const nlohmann::json& list, std::vector<std::uint32_t>& out) -> bool {
    if (!list.is_array() || list.size() % 3 != 0) return false;
    for (auto& v : list) {
      // The range is checked in 64 bits before narrowing, or 4294967296 would wrap to index 0.
      // Negative and fractional numbers fail the first test. Later code indexes positions without
      // checking, so it depends on this.
      if (!v.is_number_unsigned() || v.get<std::uint64_t>() >= mesh->positions.size()) return false;
      out.push_back(v.get<std::uint32_t>());
    }
    return true;
  };
  // "submeshes" wins when both keys are present. A sub-mesh may be an empty list, as 0 is a
  // multiple of 3.
  if (auto sub = j.find("submeshes"); sub != j.end()) {
    if (!sub->is_array() || sub->empty()) return Error{name + ": \"submeshes\" must be a list"};
    for (auto& s : *sub) {
      mesh->submeshes.emplace_back();
      if (!readList(s, mesh->submeshes.back()))
        return Error{name + ": a sub-mesh must list triangles of vertex indices in range"};
    }
  } else if (auto idx = j.find("indices"); idx != j.end()) {
    mesh->submeshes.emplace_back();
    if (!readList(*idx, mesh->submeshes.back()))
      return Error{name + ": \"indices\" must list triangles of vertex indices in range"};
  } else {
    return Error{name + ": a mesh needs \"indices\" or \"submeshes\""};
  }
  mesh->computeNormals();
  mesh->computeBounds();
  return std::shared_ptr<const Mesh>(mesh);
}

}  // namespace motorua
