// Rays.

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "platform/core/Random.h"
#include "platform/physics/tests/PhysicsFixture.h"

namespace motorua::test {
namespace {

// The near box's front face is at z = 9.5 and the far one's at 4999.5, so a ray from z = 20,
// already beyond the near box, travels 4979.5.
TEST_F(PhysicsTest, RaysFindTheClosestHitWithinTheirLength) {
  staticBox({0, 0, 10}, {2, 2, 1});
  staticBox({0, 0, 5000}, {2, 2, 1}, "far");
  struct Case {
    Vec3 origin, dir;
    float maxDistance;
    bool hit;
    float distance;
  };
  // The second case shows that maxDistance is in metres: scaled by the direction's length of 2,
  // 9.4 would become 18.8 and reach the face at 9.5. A zero direction gives no hit.
  const Case cases[] = {
      {{0, 0, 0}, {0, 0, 1}, kInfinity, true, 9.5f},
      {{0, 0, 0}, {0, 0, 2}, 9.4f, false, 0},  // direction need not be unit length
      {{0, 0, 20}, {0, 0, 1}, kInfinity, true, 4979.5f},
      {{0, 0, 20}, {0, 0, 1}, 100, false, 0},
      {{0, 0, 0}, {0, 0, 0}, kInfinity, false, 0},
      {{0, 5, 0}, {0, 0, 1}, kInfinity, false, 0},
  };
  for (const Case& c : cases) {
    auto hit = physics.raycast(c.origin, c.dir, c.maxDistance);
    ASSERT_EQ(hit.has_value(), c.hit) << c.origin.z << " " << c.maxDistance;
    if (!hit) continue;
    // Near 5000 neighbouring floats are about 0.0005 apart, so the distant box needs a looser
    // tolerance than the others.
    EXPECT_NEAR(hit->distance, c.distance, 1e-2f);
    EXPECT_NEAR(hit->point.z, c.origin.z + c.distance, 1e-2f);
    EXPECT_NEAR(hit->normal.z, -1, 1e-3f);
    EXPECT_FALSE(hit->rigidbody);
  }
}

// Starts one ray at the centre of a ball and one at the centre of a box; each must pass out of its
// own collider and report the next one below.
TEST_F(PhysicsTest, RaysIgnoreTheColliderTheyStartInside) {
  floor();
  Rigidbody& wheel = dynamicSphere({0, 0.3f, 0}, 0.3f);
  wheel.setKinematic(true);
  GameObject& hull = staticBox({0, 1, 0}, {1, 0.5f, 2}, "hull");
  auto down = physics.raycast({0, 0.3f, 0}, {0, -1, 0}, 0.8f);
  ASSERT_TRUE(down);
  EXPECT_EQ(down->collider->gameObject().name(), "floor");
  // The ball's centre is 0.3 above the floor, so a distance near 0 would mean the ray had met the
  // ball it started in.
  EXPECT_NEAR(down->distance, 0.3f, 1e-3f);
  auto fromHull = physics.raycast({0, 1, 0}, {0, -1, 0});
  ASSERT_TRUE(fromHull);
  EXPECT_EQ(fromHull->collider->gameObject().name(), "ball");
  EXPECT_EQ(fromHull->rigidbody.get(), &wheel);
  // The hull's centre is at y = 1 and the ball's top at 0.6, which leaves 0.4.
  EXPECT_NEAR(fromHull->distance, 0.4f, 1e-3f);
  (void)hull;
}

// Skipping has to work per collider, not per body. If the whole body were skipped, the ray would
// go on to the floor at y = -5 and report 7 instead of 1.5.
TEST_F(PhysicsTest, ARayStartingInsideOnePartOfABodyStillHitsItsOtherParts) {
  // One body of two boxes one above the other; the ray starts in the upper one.
  GameObject& body = world.createObject("body");
  body.transform().setPosition({0, 2, 0});
  body.addComponent<BoxCollider>().setSize({1, 1, 1});
  GameObject& lower = world.createObject("lower", &body);
  lower.transform().setLocalPosition({0, -2, 0});
  lower.addComponent<BoxCollider>().setSize({1, 1, 1});
  body.addComponent<Rigidbody>().setKinematic(true);
  floor(-5);
  auto hit = physics.raycast({0, 2, 0}, {0, -1, 0});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider->gameObject().name(), "lower");
  // The lower box is centred at y = 0, so its top is at 0.5, 1.5 below the start.
  EXPECT_NEAR(hit->distance, 1.5f, 1e-3f);
}

// Four boxes stand in line along z, so the name of the first one hit tells which were skipped: the
// trigger, then the IgnoreRaycast layer, then layer 8, then a plain box.
TEST_F(PhysicsTest, RaysIgnoreTriggersAndMaskedLayers) {
  GameObject& zone = staticBox({0, 0, 3}, {4, 4, 1}, "zone");
  zone.getComponent<BoxCollider>()->setTrigger(true);
  GameObject& hidden = staticBox({0, 0, 6}, {4, 4, 1}, "ignored");
  hidden.setLayer(Layers::IgnoreRaycast);
  GameObject& eight = staticBox({0, 0, 9}, {4, 4, 1}, "eight");
  eight.setLayer(8);
  staticBox({0, 0, 12}, {4, 4, 1}, "back");
  struct Case {
    int mask;
    const char* first;
  };
  // A mask holds one bit per layer, so clearing bit 8 lets the ray through to the back box. Even
  // AllLayers passes the trigger at z = 3 and stops at the box behind it: the mask doesn't bring
  // triggers in.
  for (Case c : {Case{Layers::DefaultRaycastLayers, "eight"},
                 Case{Layers::DefaultRaycastLayers & ~(1 << 8), "back"},
                 Case{Layers::AllLayers, "ignored"}, Case{1 << 8, "eight"}}) {
    auto hit = physics.raycast({0, 0, 0}, {0, 0, 1}, kInfinity, c.mask);
    ASSERT_TRUE(hit) << c.first;
    EXPECT_EQ(hit->collider->gameObject().name(), c.first);
  }
}

TEST_F(PhysicsTest, RaysReportTheChildColliderOfACompoundBody) {
  Rigidbody& rb = dynamicBox({0, 0, 5}, {1, 1, 1});
  rb.setKinematic(true);
  GameObject& side = world.createObject("side", &rb.gameObject());
  side.transform().setLocalPosition({3, 0, 0});
  side.addComponent<SphereCollider>().setRadius(0.5f);
  // At x = 3 the ray is clear of the parent's box, which ends at x = 0.5, so only the child sphere
  // can answer. Its front is at z = 5 - 0.5.
  auto hit = physics.raycast({3, 0, 0}, {0, 0, 1});
  ASSERT_TRUE(hit);
  EXPECT_EQ(hit->collider->gameObject().name(), "side");
  EXPECT_EQ(hit->rigidbody.get(), &rb);
  EXPECT_NEAR(hit->distance, 4.5f, 1e-3f);
  // No step runs between this and the next ray, so deactivating a child must take its collider out
  // of queries at once.
  side.setActive(false);
  EXPECT_FALSE(physics.raycast({3, 0, 0}, {0, 0, 1}));
}

TEST_F(PhysicsTest, MeshFacesAreHitFromTheFrontOnly) {
  GameObject& ground = world.createObject("mesh");
  // Two triangles of a 10 m square at y = 0, front facing up.
  ground.addComponent<MeshCollider>().setMesh({{-5, 0, -5}, {-5, 0, 5}, {5, 0, 5}, {5, 0, -5}},
                                              {0, 1, 2, 0, 2, 3});
  // The point x = 1, z = 1 lies on the diagonal the two triangles share, so a gap along that edge
  // would show up as a miss.
  auto fromAbove = physics.raycast({1, 2, 1}, {0, -1, 0});
  ASSERT_TRUE(fromAbove);
  EXPECT_NEAR(fromAbove->distance, 2, 1e-3f);
  EXPECT_NEAR(fromAbove->normal.y, 1, 1e-3f);
  // The same spot from below meets the back of the faces and passes through.
  EXPECT_FALSE(physics.raycast({1, -2, 1}, {0, 1, 0}));
  // Bodies land on it.
  Rigidbody& rb = dynamicBox({0, 2, 0}, {1, 1, 1});
  steps(100);
  // A 1 m box at rest has its centre half a metre above the mesh; 100 steps are 2 s, ample for a
  // 1.5 m fall.
  EXPECT_NEAR(rb.position().y, 0.5f, 0.03f);
}

// Where a ray meets a box, sphere or capsule is exact to float precision, however big the shape:
// a wheel's ground ray that lands a centimetre high rides the bike a centimetre high.
struct ExactCase {
  const char* what;
  Vec3 origin, dir;
  bool hit;
  // Not read when hit is false, so those cases leave both empty.
  Vec3 point, normal;  // expected, world
};

// An ASSERT here leaves only this helper, so the caller's later cases still run, and the trace
// names the case that failed.
void expectExact(PhysicsWorld& physics, const ExactCase& c) {
  SCOPED_TRACE(c.what);
  auto hit = physics.raycast(c.origin, c.dir);
  ASSERT_EQ(hit.has_value(), c.hit);
  if (!hit) return;
  // A tenth of a millimetre. At coordinates near 187 neighbouring floats are about 0.000015 apart,
  // so only a few rounding steps fit.
  constexpr float kExact = 1e-4f;
  EXPECT_NEAR(hit->point.x, c.point.x, kExact);
  EXPECT_NEAR(hit->point.y, c.point.y, kExact);
  EXPECT_NEAR(hit->point.z, c.point.z, kExact);
  // Measured between the points, so it holds for directions that aren't unit length: going from
  // (49.999, 3) to (50.999, 2) along (1, -1) must report 1.414, not 1.
  EXPECT_NEAR(hit->distance, distance(c.origin, c.point), kExact);
  EXPECT_NEAR(hit->normal.x, c.normal.x, 1e-4f);
  EXPECT_NEAR(hit->normal.y, c.normal.y, 1e-4f);
  EXPECT_NEAR(hit->normal.z, c.normal.z, 1e-4f);
}

TEST_F(PhysicsTest, RaysLandExactlyOnBoxFacesEdgesAndFromInside) {
  // The test track's floor: 400 m square, top at y = 0. A small box standing on it, and one
  // turned 30 degrees about y.
  staticBox({0, -0.5f, 0}, {400, 1, 400}, "floor");
  staticBox({50, 1, 50}, {2, 2, 2}, "crate");
  GameObject& turned = staticBox({-50, 1, -50}, {2, 2, 2}, "turned");
  turned.transform().setRotation(Quat::euler(0, 30, 0));
  const float s = 1 / std::sqrt(2.0f);
  const Vec3 up{0, 1, 0}, down{0, -1, 0};
  // The turned box's +x face normal and a point on that face.
  Vec3 turnedX = Quat::euler(0, 30, 0) * Vec3{1, 0, 0};
  // The box is 2 m wide, so one unit normal from its centre reaches the face; the 1.5 puts the
  // point half a metre above the centre.
  Vec3 onTurned = Vec3{-50, 1.5f, -50} + turnedX;
  // The edge cases pass a millimetre either side of the crate's edge at x = 51, y = 2. Slope (1,
  // -1) from x = 49.999 lands on top at 50.999; slope (1.001, -1) from x = 50 is at 51.001 by then
  // and falls on to the floor at 53.003. Rays lying in a face's plane miss, but one starting on a
  // face and pointing into it hits at distance 0.
  const ExactCase cases[] = {
      {"down onto the floor", {0, 0.3f, 0}, down, true, {0, 0, 0}, up},
      {"down onto the floor far out",
       {187.3f, 0.45f, -163.9f},
       down,
       true,
       {187.3f, 0, -163.9f},
       up},
      {"down from high up", {-120, 40, 75}, down, true, {-120, 0, 75}, up},
      {"slanted onto the floor", {0, 1, 0}, {s, -s, 0}, true, {1, 0, 0}, up},
      {"slanted onto the top just inside its edge",
       {49.999f, 3, 50},
       {1, -1, 0},
       true,
       {50.999f, 2, 50},
       up},
      {"slanted onto the side just below its edge",
       {53, 3.999f, 50},
       {-1, -1, 0},
       true,
       {51, 1.999f, 50},
       {1, 0, 0}},
      {"slanted just past the edge onto the floor",
       {50, 3, 50},
       {1.001f, -1, 0},
       true,
       {53.003f, 0, 50},
       up},
      {"level onto the side", {40, 0.7f, 50}, {1, 0, 0}, true, {49, 0.7f, 50}, {-1, 0, 0}},
      {"level onto the turned side", onTurned + turnedX * 5, -turnedX, true, onTurned, turnedX},
      {"along the top face: grazing, no hit", {45, 2, 50}, {1, 0, 0}, false, {}, {}},
      {"along the floor's top: grazing, no hit", {0, 0, 0}, {0, 0, 1}, false, {}, {}},
      {"just under the floor's top, from inside it", {0, -1e-3f, 0}, {0, 0, 1}, false, {}, {}},
      {"from inside the crate up: nothing above", {50, 1, 50}, up, false, {}, {}},
      {"from inside the crate down onto the floor",
       {50.5f, 0.5f, 50},
       down,
       true,
       {50.5f, 0, 50},
       up},
      {"from the floor's top surface down", {10, 0, 10}, down, true, {10, 0, 10}, up},
  };
  for (const ExactCase& c : cases) expectExact(physics, c);
}

TEST_F(PhysicsTest, RaysLandExactlyOnSpheresCapsulesAndCompounds) {
  staticBox({0, -0.5f, 0}, {400, 1, 400}, "floor");
  // A wheel-sized ball, a capsule lying along x and turned about z, and a kinematic body of a
  // box with a sphere and a capsule beside it.
  Rigidbody& ball = dynamicSphere({0, 0.35f, 20}, 0.35f);
  ball.setKinematic(true);
  GameObject& pipe = world.createObject("pipe");
  pipe.transform().setPosition({10, 2, 0});
  pipe.transform().setRotation(Quat::euler(0, 0, 90));  // its x axis now points along world y
  auto& cap = pipe.addComponent<CapsuleCollider>();
  cap.setDirection(0);
  cap.setRadius(0.5f);
  // The height includes both caps: 3 long with radius 0.5 leaves 2 of straight side. Standing at y
  // = 2, the capsule's cap centres are at 1 and 3 and its top is at 3.5, which the cases below
  // use.
  cap.setHeight(3);
  Rigidbody& body = dynamicBox({-10, 3, 0}, {1, 1, 1});
  body.setKinematic(true);
  GameObject& knob = world.createObject("knob", &body.gameObject());
  knob.transform().setLocalPosition({2, 0, 0});
  knob.addComponent<SphereCollider>().setRadius(0.25f);
  GameObject& rod = world.createObject("rod", &body.gameObject());
  rod.transform().setLocalPosition({0, 0, 2});
  auto& rodCap = rod.addComponent<CapsuleCollider>();
  rodCap.setDirection(2);
  rodCap.setRadius(0.2f);
  // The rod is centred at z = 2 and ends at 2.5. Its straight part runs from 1.7 to 2.3, so the
  // ray down at z = 2.1 meets the side and not a cap.
  rodCap.setHeight(1);
  const float s = 1 / std::sqrt(2.0f);
  const Vec3 up{0, 1, 0}, down{0, -1, 0};
  // For the ball's flank, 0.3 off centre, the height above the centre is sqrt(0.35^2 - 0.3^2) =
  // 0.18, and dividing the offset by the radius makes the normal unit length. At 0.36 the ray
  // clears the ball by a centimetre.
  const ExactCase cases[] = {
      {"down onto the ball's top", {0, 2, 20}, down, true, {0, 0.7f, 20}, up},
      {"down onto the ball's flank",
       {0.3f, 2, 20},
       down,
       true,
       {0.3f, 0.35f + std::sqrt(0.35f * 0.35f - 0.09f), 20},
       Vec3{0.3f, std::sqrt(0.35f * 0.35f - 0.09f), 0} / 0.35f},
      {"slanted onto the ball",
       {-3, 3.35f, 20},
       {s, -s, 0},
       true,
       Vec3{-0.35f * s, 0.35f + 0.35f * s, 20},
       {-s, s, 0}},
      {"past the ball: no hit on it, the floor below",
       {0.36f, 2, 20},
       down,
       true,
       {0.36f, 0, 20},
       up},
      {"down onto the standing capsule's cap", {10, 5, 0}, down, true, {10, 3.5f, 0}, up},
      {"level onto the capsule's side",
       {10, 2.4f, -4},
       {0, 0, 1},
       true,
       {10, 2.4f, -0.5f},
       {0, 0, -1}},
      {"slanted onto the cap's rim",
       {12, 5, 0},
       {-s, -s, 0},
       true,
       Vec3{10 + 0.5f * s, 3 + 0.5f * s, 0},
       {s, s, 0}},
      {"from inside the capsule down onto the floor", {10, 1, 0}, down, true, {10, 0, 0}, up},
      {"down onto the body's box", {-10, 9, 0}, down, true, {-10, 3.5f, 0}, up},
      {"down onto the body's sphere", {-8, 9, 0}, down, true, {-8, 3.25f, 0}, up},
      {"level onto the body's capsule end",
       {-10, 3, 9},
       {0, 0, -1},
       true,
       {-10, 3, 2.5f},
       {0, 0, 1}},
      {"down onto the body's capsule", {-10, 9, 2.1f}, down, true, {-10, 3.2f, 2.1f}, up},
  };
  for (const ExactCase& c : cases) expectExact(physics, c);
  // ExactCase doesn't say which collider was met, so two of the rays are cast again to check
  // identity: the part is named by the collider and the whole by the rigidbody.
  auto onBall = physics.raycast({0, 2, 20}, {0, -1, 0});
  ASSERT_TRUE(onBall);
  EXPECT_EQ(onBall->rigidbody.get(), &ball);
  auto onRod = physics.raycast({-10, 9, 2.1f}, {0, -1, 0});
  ASSERT_TRUE(onRod);
  EXPECT_EQ(onRod->collider->gameObject().name(), "rod");
  EXPECT_EQ(onRod->rigidbody.get(), &body);
}

TEST_F(PhysicsTest, RaysCastTogetherEachEndAsIfCastAlone) {
  // A world of everything a ray can meet or skip: a floor, static boxes, a ball and a compound
  // body, a trigger, a collider on a masked layer, bodies in both of the broadphase's trees.
  floor();
  staticBox({2, 1, 0}, {1, 2, 1});
  staticBox({-3, 0.5f, 2}, {2, 1, 2}, "low");
  dynamicSphere({0, 3, 0}, 0.5f);
  Rigidbody& frame = dynamicBox({0, 1, 3}, {1.2f, 0.3f, 0.4f});
  GameObject& wheel = world.createObject("wheel", &frame.gameObject());
  wheel.transform().setLocalPosition({0.5f, -0.2f, 0});
  wheel.addComponent<SphereCollider>().setRadius(0.3f);
  GameObject& zone = staticBox({0, 1, -3}, {3, 2, 3}, "zone");
  zone.getComponent<BoxCollider>()->setTrigger(true);
  staticBox({-1, 1, -1}, {0.5f, 0.5f, 0.5f}, "masked").setLayer(Layers::IgnoreRaycast);
  steps(20);  // some bodies come to rest in the resting tree, others keep moving
  // Added after the others have had 20 steps, so this ball is still falling when the rays are
  // cast.
  dynamicSphere({1, 4, 1}, 0.3f);
  steps(1);

  std::vector<RayQuery> rays;
  Random& rng = Random::of(world);
  // A fixed seed gives the same rays on each run, so a failing ray number can be reproduced.
  rng.seed(7);
  for (int i = 0; i < 40; ++i) {
    Vec3 from{rng.range(-4.0f, 4.0f), rng.range(0.0f, 5.0f), rng.range(-4.0f, 4.0f)};
    Vec3 dir{rng.range(-1.0f, 1.0f), rng.range(-1.0f, 0.3f), rng.range(-1.0f, 1.0f)};
    // Every third ray is unlimited and the rest may stop short of what they point at, so both
    // endings occur.
    float length = i % 3 == 0 ? kInfinity : rng.range(0.2f, 8.0f);
    // Every fifth ray sets all mask bits and can meet the box on the IgnoreRaycast layer; the
    // others pass it.
    rays.push_back({from, dir, length, i % 5 == 0 ? ~0 : Layers::DefaultRaycastLayers});
  }
  rays.push_back({{0, 5, 3}, {0, -1, 0}, kInfinity});  // down through the body's two parts
  rays.push_back({{0, 1, 3}, {0, -1, 0}, 2});          // from inside one part
  rays.push_back({{0, 3, 0}, {0, 0, 0}, 5});           // no direction
  rays.push_back({{0, 3, 0}, {0, -1, 0}, 0});          // no length
  rays.push_back({{0, 3, 0}, {0, -1, 0}, std::numeric_limits<float>::quiet_NaN()});  // refused

  // Results are matched to rays by index, so there must be a slot for each ray, and an empty slot
  // means a miss.
  std::vector<std::optional<RaycastHit>> together(rays.size());
  physics.raycasts(rays, together);
  int hits = 0;
  for (std::size_t i = 0; i < rays.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "ray " << i);
    auto alone =
        physics.raycast(rays[i].origin, rays[i].direction, rays[i].maxDistance, rays[i].layerMask);
    ASSERT_EQ(together[i].has_value(), alone.has_value());
    if (!alone) continue;
    ++hits;
    EXPECT_EQ(together[i]->collider.get(), alone->collider.get());
    EXPECT_EQ(together[i]->rigidbody.get(), alone->rigidbody.get());
    // Compared with no tolerance: casting in a batch must not change even the rounding of a
    // result.
    EXPECT_EQ(together[i]->distance, alone->distance);
    EXPECT_EQ(together[i]->point, alone->point);
    EXPECT_EQ(together[i]->normal, alone->normal);
  }
  // Agreement alone would also hold if all rays missed, so the count must show a real mix: of the
  // 45 rays, at least 16 must hit and at least 6 must miss.
  EXPECT_GT(hits, 15) << "the rays should meet the world";
  EXPECT_LT(hits, int(rays.size()) - 5) << "and some should miss it";
}

}  // namespace
}  // namespace motorua::test
