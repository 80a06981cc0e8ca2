#pragma once
// The city generator's numbers and shapes: millimetre rounding, rectangles on the ground, turned
// boxes, a seeded random source, and the merged mesh the city draws in one call per material.

#include <nlohmann/json.hpp>

#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

namespace motorua::citygen {

using json = nlohmann::ordered_json;

struct V3 {
  double x = 0, y = 0, z = 0;
  V3 operator+(V3 o) const { return {x + o.x, y + o.y, z + o.z}; }
  V3 operator-(V3 o) const { return {x - o.x, y - o.y, z - o.z}; }
  V3 operator*(double k) const { return {x * k, y * k, z * k}; }
};

/// Millimetres are enough for content, and short numbers keep the files small.
double mm(double v);
json vec(V3 v);

/// A rectangle on the ground: x from x0 to x1, z from z0 to z1.
struct Rect {
  double x0, z0, x1, z1;
  double cx() const { return (x0 + x1) / 2; }
  double cz() const { return (z0 + z1) / 2; }
  double w() const { return x1 - x0; }
  double d() const { return z1 - z0; }
  bool empty() const { return w() <= 1e-9 || d() <= 1e-9; }
  bool contains(double x, double z) const { return x >= x0 && x <= x1 && z >= z0 && z <= z1; }
  bool overlaps(const Rect& o) const { return x0 < o.x1 && o.x0 < x1 && z0 < o.z1 && o.z0 < z1; }
  Rect inset(double m) const { return {x0 + m, z0 + m, x1 - m, z1 - m}; }
};

/// `r` without `hole` (clipped to `r`): up to four rectangles, bands along z first.
std::vector<Rect> subtract(const Rect& r, Rect hole);

/// A box turned by pitch (about x) and then yaw (about y), in degrees, as the engine's Euler
/// angles (pitch, yaw, 0) turn it.
struct Box {
  V3 centre, size;
  double pitch = 0, yaw = 0;
  V3 rotate(V3 v) const {
    double p = pitch * std::numbers::pi / 180, y = yaw * std::numbers::pi / 180;
    V3 a{v.x, v.y * std::cos(p) - v.z * std::sin(p), v.y * std::sin(p) + v.z * std::cos(p)};
    return {a.x * std::cos(y) + a.z * std::sin(y), a.y, -a.x * std::sin(y) + a.z * std::cos(y)};
  }
};

/// Deterministic on every platform (the standard distributions are not).
class Rng {
 public:
  explicit Rng(std::uint64_t seed) : s_(seed) {}
  std::uint64_t next() {
    std::uint64_t z = (s_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  /// 0 ... 1, 1 excluded.
  double unit() { return static_cast<double>(next() >> 11) / 9007199254740992.0; }
  double real(double a, double b) { return a + (b - a) * unit(); }
  /// a ... b - 1.
  int index(int a, int b) { return a + static_cast<int>(unit() * (b - a)); }
  template <class T>
  void shuffle(std::vector<T>& v) {
    for (size_t i = v.size(); i > 1; --i) std::swap(v[i - 1], v[index(0, static_cast<int>(i))]);
  }

 private:
  std::uint64_t s_;
};

enum Mat {
  Asphalt,
  Line,
  Sidewalk,
  Plaza,
  Grass,
  Wall0,
  Wall1,
  Wall2,
  Wall3,
  Roof,
  Canopy,
  Metal,
  LampHead,
  RampMat,
  Pad,
  kMatCount
};
constexpr const char* kMatNames[kMatCount] = {
    "city/Asphalt", "city/Line",  "city/Sidewalk", "city/Plaza", "city/Grass",
    "city/Wall0",   "city/Wall1", "city/Wall2",    "city/Wall3", "city/Roof",
    "city/Canopy",  "city/Metal", "city/LampHead", "city/Ramp",  "city/Pad"};

/// One vertex list and one triangle list per material: the city draws in one call per
/// material. Faces keep their own vertices so the loader's averaged normals stay flat.
class MeshOut {
 public:
  void quad(V3 a, V3 b, V3 c, V3 d, Mat m);
  /// A flat face looking up.
  void top(const Rect& r, double y, Mat m);
  /// Sides and top of a box; the bottom is never seen.
  void box(const Box& b, Mat side, Mat topMat);
  bool has(Mat m) const { return !tris_[m].empty(); }
  std::string text() const;
  json materials() const;

 private:
  std::vector<double> pos_;
  std::array<std::vector<std::uint32_t>, kMatCount> tris_;
};

}  // namespace motorua::citygen
