#pragma once
// Column-major 4x4 matrices for drawing: model, view and projection transforms.

#include "platform/math/Quat.h"
#include "platform/math/Vec.h"

namespace motorua {

struct Mat4 {
  float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};  // m[column * 4 + row]

  static Mat4 identity() { return {}; }
  /// Translation, rotation and per-axis scale, applied scale first.
  static Mat4 trs(Vec3 t, Quat r, Vec3 s);
  /// Perspective projection onto GL clip space, looking down -z, vertical field of view.
  static Mat4 perspective(float fovYDegrees, float aspect, float nearZ, float farZ);
  static Mat4 orthographic(float left, float right, float bottom, float top, float nearZ,
                           float farZ);
  /// World to view for an eye at `position` facing rotation × +z. Game space is left-handed
  /// (z forward) and GL's eye space looks down -z, so the view flips z here and only here.
  static Mat4 view(Vec3 position, Quat rotation);

  float& at(int row, int col) { return m[col * 4 + row]; }
  float at(int row, int col) const { return m[col * 4 + row]; }
  Mat4 operator*(const Mat4& o) const;
  /// Homogeneous transform of a point; w is returned separately.
  Vec3 transformPoint(Vec3 p, float& w) const;
  Vec3 transformPoint(Vec3 p) const {
    float w;
    Vec3 r = transformPoint(p, w);
    return w != 0 ? r / w : r;
  }
  Mat4 inverse() const;
  /// The upper 3x3 of the inverse transpose (normals under non-uniform scale), as a 4x4.
  Mat4 normalMatrix() const;
};

}  // namespace motorua
