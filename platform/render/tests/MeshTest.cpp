/*
 * Checks the built-in primitives and the JSON mesh parser through their public functions. The
 * primitive tests work on geometry, using cross products for facing and vertex normals for the top
 * split, so they hold for different tessellations. The parser tests use meshes small enough to
 * work out by hand.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/render/Mesh.h"

namespace motorua {
namespace {

// Every triangle of a closed convex primitive must turn its face outward (the renderer culls
// by winding), and the bounds must hold every vertex.
TEST(Primitives, ClosedShapesFaceOutwardAndFitTheirBounds) {
  struct Case {
    const char* name;
    Vec3 extent;  // half size along x, y, z
  };
  for (Case c : {Case{"box", {0.5f, 0.5f, 0.5f}}, Case{"sphere", {0.5f, 0.5f, 0.5f}},
                 Case{"cylinder", {0.5f, 1, 0.5f}}, Case{"capsule", {0.5f, 1, 0.5f}}}) {
    SCOPED_TRACE(c.name);
    auto made = makePrimitive(c.name);
    ASSERT_TRUE(made.ok());
    const Mesh& m = *made.value();
    ASSERT_EQ(m.submeshes.size(), 1u);
    ASSERT_EQ(m.normals.size(), m.positions.size());
    // Collects the largest absolute coordinate on each axis, which for a shape centred on the
    // origin is its half size.
    Vec3 hi;
    for (Vec3 p : m.positions)
      for (int i = 0; i < 3; ++i) hi[i] = std::max(hi[i], std::abs(p[i]));
    EXPECT_NEAR(hi.x, c.extent.x, 1e-4);
    EXPECT_NEAR(hi.y, c.extent.y, 1e-4);
    EXPECT_NEAR(hi.z, c.extent.z, 1e-4);
    int facing = 0, degenerate = 0;
    const auto& t = m.submeshes[0];
    for (size_t i = 0; i < t.size(); i += 3) {
      Vec3 a = m.positions[t[i]], b = m.positions[t[i + 1]], d = m.positions[t[i + 2]];
      // The cross product follows the winding: it points at the viewer who sees a, b, d run
      // counter-clockwise. Its length is twice the triangle's area, so a near-zero one has no
      // usable direction and is skipped.
      Vec3 n = cross(b - a, d - a);
      if (n.length() < 1e-7f) {
        ++degenerate;  // the poles of round shapes
        continue;
      }
      // These shapes are convex and surround the origin, so the vector from the origin to a face's
      // centre points outward and can stand in for the true outward direction.
      Vec3 centroid = (a + b + d) / 3;
      EXPECT_GT(dot(n, centroid), 0) << "triangle " << i / 3 << " faces inward";
      EXPECT_GT(dot(n, m.normals[t[i]]), 0) << "vertex normal against the face";
      ++facing;
    }
    // Keeps the test from passing when nearly every triangle was skipped; even a plain box has 12.
    EXPECT_GT(facing, 10);
    for (Vec3 p : m.positions) EXPECT_LE(distance(p, m.boundsCenter), m.boundsRadius + 1e-4f);
  }
}

TEST(Primitives, PlaneLiesOnGroundFacingUpAndUnknownNamesAreRefused) {
  auto plane = makePrimitive("plane");
  ASSERT_TRUE(plane.ok());
  const Mesh& m = *plane.value();
  const auto& t = m.submeshes[0];
  for (size_t i = 0; i < t.size(); i += 3) {
    Vec3 n =
        cross(m.positions[t[i + 1]] - m.positions[t[i]], m.positions[t[i + 2]] - m.positions[t[i]]);
    EXPECT_GT(n.y, 0);
  }
  for (Vec3 p : m.positions) {
    EXPECT_EQ(p.y, 0);
    // Requires every vertex to lie on one of the two edges at x = -5 and x = 5, so subdividing the
    // plane along x would fail here.
    EXPECT_NEAR(std::abs(p.x), 5, 1e-6);
  }
  EXPECT_FALSE(makePrimitive("cube").ok());
}

// A two-tone primitive is its plain shape with the faces turned up moved to a second sub-mesh.
TEST(Primitives, TwoToneShapesSplitTheirTopIntoASecondSubmesh) {
  for (const char* name : {"box2", "cylinder2"}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(isPrimitiveName(name));
    const auto twoMesh = makePrimitive(name).value();
    // Dropping the last character gives the plain shape's name: "box2" becomes "box".
    const auto oneMesh = makePrimitive(std::string_view(name, std::strlen(name) - 1)).value();
    const Mesh &two = *twoMesh, &one = *oneMesh;
    ASSERT_EQ(two.submeshes.size(), 2u);
    // Splitting only regroups triangles: the vertex count and the total index count must both
    // match the plain shape.
    EXPECT_EQ(two.positions.size(), one.positions.size());
    EXPECT_EQ(two.submeshes[0].size() + two.submeshes[1].size(), one.submeshes[0].size());
    ASSERT_FALSE(two.submeshes[1].empty());
    for (auto i : two.submeshes[1]) EXPECT_GT(two.normals[i].y, 0.5f);
    for (size_t i = 0; i < two.submeshes[0].size(); i += 3) {
      // A triangle counts as upward only if all three vertex normals do; side faces touching the
      // top edge may stay in the body.
      bool up = true;
      for (size_t k = 0; k < 3; ++k) up = up && two.normals[two.submeshes[0][i + k]].y > 0.5f;
      EXPECT_FALSE(up) << "an upward face left in the body";
    }
  }
}

TEST(StaticMeshes, ParseWithSubmeshesAndComputedNormals) {
  // Triangle 0, 1, 2 lies on the floor: (0,0,1) x (1,0,0) = (0,1,0), straight up. Triangle 0, 2, 3
  // faces +z and shares vertices 0 and 2, so their normals are blends and only vertex 1 gives a
  // pure floor normal.
  auto m = parseMesh(R"({"positions": [0,0,0, 0,0,1, 1,0,0, 0,1,0],
                         "submeshes": [[0, 1, 2], [0, 2, 3]]})",
                     "wedge");
  ASSERT_TRUE(m.ok()) << m.error();
  EXPECT_EQ(m.value()->submeshes.size(), 2u);
  // Vertex 1 belongs only to the floor triangle, whose face points up.
  EXPECT_NEAR(m.value()->normals[1].y, 1, 1e-6);
  // Vertices 1 and 2 are √2 apart, so a sphere holding both needs a radius of at least about
  // 0.707.
  EXPECT_GT(m.value()->boundsRadius, 0.7f);
}

TEST(StaticMeshes, BadFilesAreRefusedWithAReason) {
  struct Case {
    const char* json;
    const char* reason;
  };
  // In order: not an object, a position count that is no multiple of 3, index 3 with only vertices
  // 0 to 2, an incomplete triangle (reported with the same "in range" text), and no indices at
  // all.
  for (Case c : {Case{"[1, 2]", "not a JSON object"},
                 Case{R"({"positions": [0, 0], "indices": [0, 0, 0]})", "x, y, z triples"},
                 Case{R"({"positions": [0,0,0, 1,0,0, 0,1,0], "indices": [0, 1, 3]})", "in range"},
                 Case{R"({"positions": [0,0,0, 1,0,0, 0,1,0], "indices": [0, 1]})", "in range"},
                 Case{R"({"positions": [0,0,0, 1,0,0, 0,1,0]})", "needs \"indices\""}}) {
    auto m = parseMesh(c.json, "bad");
    ASSERT_FALSE(m.ok()) << c.json;
    EXPECT_NE(m.error().find(c.reason), std::string::npos) << m.error();
  }
}

}  // namespace
}  // namespace motorua
