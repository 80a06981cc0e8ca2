// Rigid bodies: free fall, drag, force modes, freezing, centre of mass, bad values.

#include <cmath>

#include <filesystem>
#include <functional>
#include <string>

#include "platform/core/tests/TestWorld.h"
#include "platform/physics/tests/PhysicsFixture.h"

namespace motorua::test {
namespace {

constexpr float dt = 0.02f;
constexpr float g = 9.81f;

TEST_F(PhysicsTest, FreeFallFollowsSemiImplicitEuler) {
  struct Case {
    int steps;
  };
  for (Case c : {Case{1}, Case{10}, Case{50}}) {
    Rigidbody& rb = dynamicSphere({0, 100, 0}, 0.5f);
    rb.setAngularDrag(0);
    steps(c.steps);
    float n = float(c.steps);
    // v_n = -g n dt; y_n = y0 - g dt^2 n (n + 1) / 2.
    EXPECT_NEAR(rb.velocity().y, -g * n * dt, 1e-3f) << c.steps;
    EXPECT_NEAR(rb.position().y, 100 - g * dt * dt * n * (n + 1) / 2, 2e-3f) << c.steps;
    EXPECT_NEAR(rb.position().x, 0, 1e-6f);
    world.destroy(rb.gameObject());
    world.frame(0);
  }
}

TEST_F(PhysicsTest, DragScalesLinearSpeedEachStep) {
  struct Case {
    float drag;
    int steps;
    float factor;  // (1 - drag dt)^steps, floored at 0
  };
  const Case cases[] = {
      {2, 1, 0.96f}, {2, 10, std::pow(0.96f, 10.0f)}, {15, 1, 0.70f}, {90, 1, 0.0f}, {0, 5, 1.0f}};
  for (const Case& c : cases) {
    Rigidbody& rb = dynamicSphere({0, 10, 0}, 0.5f);
    rb.setUseGravity(false);
    rb.setDrag(c.drag);
    rb.setVelocity({10, 0, 0});
    steps(c.steps);
    EXPECT_NEAR(rb.velocity().x, 10 * c.factor, 1e-4f) << "drag " << c.drag;
    world.destroy(rb.gameObject());
    world.frame(0);
  }
}

TEST_F(PhysicsTest, AngularDragScalesSpinEachStep) {
  struct Case {
    float angularDrag;
    float factor;
  };
  for (Case c : {Case{2, 0.96f}, Case{15, 0.70f}, Case{90, 0.0f}, Case{1.5f, 0.97f}}) {
    Rigidbody& rb = dynamicSphere({0, 10, 0}, 0.5f);
    rb.setUseGravity(false);
    rb.setMaxAngularVelocity(kInfinity);
    rb.setAngularDrag(c.angularDrag);
    rb.setAngularVelocity({0, 20, 0});
    steps(1);
    EXPECT_NEAR(rb.angularVelocity().y, 20 * c.factor, 1e-4f) << "angular drag " << c.angularDrag;
    world.destroy(rb.gameObject());
    world.frame(0);
  }
}

TEST_F(PhysicsTest, ForceModesChangeVelocityByMass) {
  struct Case {
    ForceMode mode;
    float mass;
    float dv;  // of a force of 8 N (or its equivalent) along z in one step
  };
  const Case cases[] = {
      {ForceMode::Force, 1, 8 * dt},        {ForceMode::Force, 4, 8 * dt / 4},
      {ForceMode::Impulse, 1, 8},           {ForceMode::Impulse, 4, 2},
      {ForceMode::Acceleration, 1, 8 * dt}, {ForceMode::Acceleration, 4, 8 * dt},
      {ForceMode::VelocityChange, 1, 8},    {ForceMode::VelocityChange, 4, 8},
  };
  for (const Case& c : cases) {
    Rigidbody& rb = dynamicSphere({0, 10, 0}, 0.5f, c.mass);
    rb.setUseGravity(false);
    rb.addForce({0, 0, 8}, c.mode);
    steps(1);
    EXPECT_NEAR(rb.velocity().z, c.dv, 1e-4f) << int(c.mode) << " mass " << c.mass;
    steps(1);  // applied once, then cleared
    EXPECT_NEAR(rb.velocity().z, c.dv, 1e-4f);
    world.destroy(rb.gameObject());
    world.frame(0);
  }
}

TEST_F(PhysicsTest, TorqueModesChangeSpinByInertia) {
  // Sphere of radius 0.5: I = 0.4 m r^2 = 0.1 m.
  struct Case {
    ForceMode mode;
    float mass;
    float dw;  // of a torque of 2 N m about y in one step
  };
  const Case cases[] = {
      {ForceMode::Force, 1, 2 / 0.1f * dt}, {ForceMode::Force, 4, 2 / 0.4f * dt},
      {ForceMode::Impulse, 1, 2 / 0.1f},    {ForceMode::Impulse, 4, 2 / 0.4f},
      {ForceMode::Acceleration, 4, 2 * dt}, {ForceMode::VelocityChange, 4, 2},
  };
  for (const Case& c : cases) {
    Rigidbody& rb = dynamicSphere({0, 10, 0}, 0.5f, c.mass);
    rb.setUseGravity(false);
    rb.setAngularDrag(0);
    rb.setMaxAngularVelocity(kInfinity);
    rb.addTorque({0, 2, 0}, c.mode);
    steps(1);
    EXPECT_NEAR(rb.angularVelocity().y, c.dw, 1e-3f) << int(c.mode) << " mass " << c.mass;
    world.destroy(rb.gameObject());
    world.frame(0);
  }
}

TEST_F(PhysicsTest, RelativeTorqueUsesTheBodyAxes) {
  Rigidbody& rb = dynamicSphere({0, 10, 0}, 0.5f);
  rb.setUseGravity(false);
  rb.setAngularDrag(0);
  rb.transform().setRotation(Quat::angleAxis(90, Vec3::up()));  // local x = world -z
  rb.addRelativeTorque({3, 0, 0}, ForceMode::VelocityChange);
  steps(1);
  EXPECT_NEAR(rb.angularVelocity().z, -3, 1e-3f);
  EXPECT_NEAR(rb.angularVelocity().x, 0, 1e-3f);
}

TEST_F(PhysicsTest, MaximumAngularVelocityClampsUnlessUnlimited) {
  Rigidbody& limited = dynamicSphere({0, 10, 0}, 0.5f);
  Rigidbody& free = dynamicSphere({5, 10, 0}, 0.5f);
  for (Rigidbody* rb : {&limited, &free}) {
    rb->setUseGravity(false);
    rb->setAngularDrag(0);
    rb->addTorque({0, 0, 35}, ForceMode::VelocityChange);
  }
  free.setMaxAngularVelocity(kInfinity);
  steps(1);
  EXPECT_NEAR(limited.angularVelocity().length(), Rigidbody::kDefaultMaxAngularVelocity, 1e-3f);
  EXPECT_NEAR(free.angularVelocity().length(), 35, 1e-3f);
}

TEST_F(PhysicsTest, FrozenAxesStayFrozenWhileOthersMove) {
  struct Case {
    RigidbodyConstraints freeze;
    Vec3 frozenPosition;  // 1 where the world position axis must not change
    Vec3 frozenSpin;      // 1 where the spin about the body axis must stay 0
  };
  const Case cases[] = {
      {RigidbodyConstraints::FreezePositionY, {0, 1, 0}, {0, 0, 0}},
      {RigidbodyConstraints::FreezePositionX | RigidbodyConstraints::FreezePositionZ,
       {1, 0, 1},
       {0, 0, 0}},
      {RigidbodyConstraints::FreezeRotationX, {0, 0, 0}, {1, 0, 0}},
      {RigidbodyConstraints::FreezeRotation, {0, 0, 0}, {1, 1, 1}},
      {RigidbodyConstraints::FreezeAll, {1, 1, 1}, {1, 1, 1}},
  };
  for (const Case& c : cases) {
    Rigidbody& rb = dynamicBox({0, 10, 0}, {1, 1, 1});
    rb.setAngularDrag(0);
    // Turned a quarter about y: the body's x axis is world -z.
    rb.transform().setRotation(Quat::angleAxis(90, Vec3::up()));
    Quat start = rb.rotation();
    rb.setConstraints(c.freeze);
    for (int i = 0; i < 25; ++i) {
      rb.addForce({5, 5, 5});
      rb.addRelativeTorque({1, 1, 1});
      steps(1);
    }
    Vec3 p = rb.position();
    Vec3 moved{p.x, p.y - 10, p.z};
    for (int a = 0; a < 3; ++a) {
      if (c.frozenPosition[a] > 0) {
        EXPECT_NEAR(moved[a], 0, 1e-5f) << "axis " << a << " case " << int(c.freeze);
      } else {
        EXPECT_GT(std::fabs(moved[a]), 0.01f) << "axis " << a << " case " << int(c.freeze);
      }
    }
    Vec3 localSpin = rb.rotation().inverse() * rb.angularVelocity();
    for (int a = 0; a < 3; ++a) {
      if (c.frozenSpin[a] > 0) {
        EXPECT_NEAR(localSpin[a], 0, 1e-4f) << "spin axis " << a << " case " << int(c.freeze);
      } else {
        EXPECT_GT(std::fabs(localSpin[a]), 0.01f) << "spin axis " << a << " case " << int(c.freeze);
      }
    }
    if (c.frozenSpin == Vec3{1, 1, 1}) {
      EXPECT_LT(angle(start, rb.rotation()), 0.01f);
    }
    world.destroy(rb.gameObject());
    world.frame(0);
  }
}

TEST_F(PhysicsTest, ANewConstraintSetReplacesTheOld) {
  Rigidbody& rb = dynamicBox({0, 10, 0}, {1, 1, 1});
  rb.setUseGravity(false);
  rb.setConstraints(RigidbodyConstraints::FreezePositionX);
  rb.setConstraints(RigidbodyConstraints::FreezePositionY);
  rb.addForce({1, 1, 0}, ForceMode::VelocityChange);
  steps(1);
  EXPECT_NEAR(rb.velocity().x, 1, 1e-5f);
  EXPECT_NEAR(rb.velocity().y, 0, 1e-6f);
  rb.setConstraints(RigidbodyConstraints::None);
  rb.addForce({0, 1, 0}, ForceMode::VelocityChange);
  steps(1);
  EXPECT_NEAR(rb.velocity().y, 1, 1e-5f);
}

TEST_F(PhysicsTest, CentreOfMassShiftChangesTheTorqueResponse) {
  // Unit box of 1 kg; an impulse of 1 N s along z at the object's origin. About a centre of
  // mass shifted by d along y the lever is -d, so the torque is (-d, 0, 0) ... (r x F), and
  // the inertia about x is 1/6 + d^2.
  struct Case {
    float d;
    float spinX;
  };
  for (Case c :
       {Case{0, 0}, Case{0.5f, -0.5f / (1.0f / 6 + 0.25f)}, Case{-0.5f, 0.5f / (1.0f / 6 + 0.25f)},
        Case{0.25f, -0.25f / (1.0f / 6 + 0.0625f)}}) {
    Rigidbody& rb = dynamicBox({0, 10, 0}, {1, 1, 1});
    rb.setUseGravity(false);
    rb.setAngularDrag(0);
    rb.setMaxAngularVelocity(kInfinity);
    steps(1);
    Vec3 before = rb.position();
    rb.setCenterOfMass({0, c.d, 0});
    EXPECT_EQ(rb.position(), before) << "the object stays put";
    EXPECT_NEAR(rb.inertiaTensor().x, 1.0f / 6 + c.d * c.d, 1e-4f);
    rb.addForceAtPosition({0, 0, 1}, rb.position(), ForceMode::Impulse);
    steps(1);
    EXPECT_NEAR(rb.angularVelocity().x, c.spinX, 1e-3f) << "shift " << c.d;
    EXPECT_NEAR(rb.velocity().z, 1, 1e-4f);
    world.destroy(rb.gameObject());
    world.frame(0);
  }
}

TEST_F(PhysicsTest, AutomaticCentreOfMassIsTheCollidersCentroid) {
  Rigidbody& rb = dynamicBox({0, 10, 0}, {1, 1, 1});
  GameObject& child = world.createObject("extra", &rb.gameObject());
  child.transform().setLocalPosition({2, 0, 0});
  child.addComponent<BoxCollider>().setSize({1, 1, 1});
  EXPECT_NEAR(rb.centerOfMass().x, 1, 1e-5f);
  child.setActive(false);
  EXPECT_NEAR(rb.centerOfMass().x, 0, 1e-5f);
  child.setActive(true);
  EXPECT_NEAR(rb.centerOfMass().x, 1, 1e-5f);
}

TEST_F(PhysicsTest, NonFiniteValuesAreRefusedWithAWarning) {
  Rigidbody& rb = dynamicSphere({0, 10, 0}, 0.5f);
  const float nan = std::nanf("");
  rb.addForce({nan, 0, 0});
  rb.addTorque({0, kInfinity, 0}, ForceMode::Impulse);
  rb.setVelocity({nan, 1, 1});
  rb.movePosition({0, nan, 0});
  rb.setCenterOfMass({nan, 0, 0});
  rb.transform().setPosition({kInfinity, 0, 0});
  steps(3);
  EXPECT_GE(world.log().count("physics: refused"), 6u);
  EXPECT_TRUE(rb.velocity().isFinite());
  EXPECT_TRUE(rb.angularVelocity().isFinite());
  // The body kept its last good pose and goes on falling from there once the transform is good.
  rb.transform().setPosition({0, 10, 0});
  steps(1);
  EXPECT_TRUE(rb.position().isFinite());
  EXPECT_LT(rb.position().y, 10);
}

// A write to any transform above a body moves the body at once, wherever the body came from;
// objects with no body or collider below them are not looked at.
TEST_F(PhysicsTest, WritesAboveABodyMoveItWhateverHappenedToTheHierarchy) {
  struct Case {
    const char* what;
    // Builds the hierarchy; returns the object whose write must carry the body.
    std::function<GameObject&(World&, GameObject& body)> arrange;
  };
  const Case cases[] = {
      {"made under a plain child of the root",
       [](World&, GameObject& body) -> GameObject& { return *body.parent()->parent(); }},
      {"moved in from another root",
       [](World& w, GameObject& body) -> GameObject& {
         GameObject& other = w.createObject("Other");
         body.transform().setParent(&other.transform(), true);
         return other;
       }},
      {"its collider added after it joined the root",
       [](World&, GameObject& body) -> GameObject& {
         body.getComponent<BoxCollider>()->setSize({0.5f, 0.5f, 0.5f});
         return *body.parent()->parent();
       }},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    World w{options()};
    PhysicsWorld& ph = PhysicsWorld::of(w);
    GameObject& root = w.createObject("Root");
    GameObject& plain = w.createObject("Plain", &root);
    w.createObject("Leaf", &plain);  // a branch with nothing physical
    GameObject& body = w.createObject("Body", &plain);
    body.addComponent<BoxCollider>();
    body.addComponent<Rigidbody>().setKinematic(true);
    GameObject& mover = k.arrange(w, body);
    w.frame();
    mover.transform().setPosition(mover.transform().position() + Vec3{0, 0, 40});
    Vec3 at = body.transform().position();
    auto hit = ph.raycast(at + Vec3{0, 5, 0}, {0, -1, 0}, 10);
    ASSERT_TRUE(hit.has_value()) << "the body stayed where it was";
    EXPECT_EQ(hit->collider, body.getComponent<BoxCollider>());
  }
}

// A collider belongs to the nearest body at or above it, found again whenever it is moved in
// the hierarchy: the parent's own collider or other components beside the body do not hide it.
TEST_F(PhysicsTest, AColliderMovedInTheHierarchyBelongsToTheBodyNowAboveIt) {
  struct Case {
    const char* what;
    const char* newParent;  // nullptr: a root of its own
    const char* body;       // the body hits report, nullptr: none
  };
  const Case cases[] = {
      {"from one body to another", "B", "B"},
      {"under a plain child of a body, which has its own collider first", "BChild", "B"},
      {"out to a root of its own", nullptr, nullptr},
      {"back under the first body", "A", "A"},
  };
  // Two kinematic bodies far apart; B's object holds a collider before its body.
  GameObject& a = world.createObject("A");
  a.addComponent<BoxCollider>();
  Rigidbody& rbA = a.addComponent<Rigidbody>();
  rbA.setKinematic(true);
  GameObject& b = world.createObject("B");
  b.transform().setPosition({100, 0, 0});
  b.addComponent<BoxCollider>();
  b.addComponent<EventCounter>();
  Rigidbody& rbB = b.addComponent<Rigidbody>();
  rbB.setKinematic(true);
  GameObject& bChild = world.createObject("BChild", &b);
  GameObject& part = world.createObject("Part", &a);
  part.transform().setLocalPosition({0, 0, 10});
  part.addComponent<SphereCollider>().setRadius(0.5f);
  steps(1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GameObject* parent = !c.newParent                      ? nullptr
                         : std::string(c.newParent) == "A" ? &a
                         : std::string(c.newParent) == "B" ? &b
                                                           : &bChild;
    part.transform().setParent(parent ? &parent->transform() : nullptr, true);
    Vec3 at = part.transform().position();
    steps(1);
    ASSERT_NEAR(distance(part.transform().position(), at), 0, 1e-4f) << "the part kept its place";
    auto hit = physics.raycast(at + Vec3{0, 5, 0}, {0, -1, 0}, 10);
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->collider, part.getComponent<SphereCollider>());
    Rigidbody* expected = !c.body ? nullptr : std::string(c.body) == "A" ? &rbA : &rbB;
    EXPECT_EQ(hit->rigidbody.get(), expected);
  }
}

TEST_F(PhysicsTest, TheCountOfBodiesAndCollidersBelowAnObjectFollowsTheHierarchy) {
  GameObject& root = world.createObject("Root");
  GameObject& arm = world.createObject("Arm", &root);
  world.createObject("Plain", &root);
  Rigidbody& rb = dynamicSphere({0, 1, 0}, 0.5f, 1, &arm);  // a collider and a body
  GameObject& ball = rb.gameObject();
  EXPECT_EQ(root.transformListenersBelow(), 2);
  EXPECT_EQ(root.findChild("Plain")->transformListenersBelow(), 0);
  GameObject& other = world.createObject("Other");
  arm.transform().setParent(&other.transform());
  EXPECT_EQ(root.transformListenersBelow(), 0);
  EXPECT_EQ(other.transformListenersBelow(), 2);
  world.destroy(rb);
  steps(1);
  EXPECT_EQ(other.transformListenersBelow(), 1) << "the collider is left";
  world.destroy(ball);  // not through rb, which is destroyed
  steps(1);
  EXPECT_EQ(other.transformListenersBelow(), 0);
  EXPECT_EQ(arm.transformListenersBelow(), 0);
}

// A write reaches an object's colliders through its list of listening components, which must
// lose exactly the one destroyed: the others still follow the object, from the first on.
TEST_F(PhysicsTest, AnObjectsCollidersFollowItAfterOneOfThemIsDestroyed) {
  for (int gone : {0, 1, 2}) {
    SCOPED_TRACE(gone);
    World w(options());
    PhysicsWorld& ph = PhysicsWorld::of(w);
    GameObject& go = w.createObject("Posts");
    Collider* cols[3];
    for (int i = 0; i < 3; ++i) {
      w.createObject("Plain", &go);  // a child and a component that listen to nothing
      go.addComponent<EventCounter>();
      auto& box = go.addComponent<BoxCollider>();
      box.setCenter({float(i) * 4, 0, 0});
      cols[i] = &box;
    }
    w.frame(0);
    w.destroy(*cols[gone]);
    w.frame(0);
    (void)ph.raycast({0, 5, 0}, {0, -1, 0}, 10);  // the removal is applied; only the move is left
    go.transform().setPosition({0, 0, 50});
    for (int i = 0; i < 3; ++i) {
      auto hit = ph.raycast({float(i) * 4, 5, 50}, {0, -1, 0}, 10);
      if (i == gone) {
        EXPECT_FALSE(hit.has_value()) << i;
      } else {
        ASSERT_TRUE(hit.has_value()) << i;
        EXPECT_EQ(hit->collider, cols[i]) << i;
      }
    }
  }
}

// A body with no solid collider meets nothing; it must meet the floor from the step its first
// collider arrives, and pass through again once that collider is gone, swept or not.
TEST_F(PhysicsTest, ABodyCollidesOnlyWhileItHasASolidCollider) {
  for (CollisionDetectionMode mode :
       {CollisionDetectionMode::Discrete, CollisionDetectionMode::Continuous}) {
    SCOPED_TRACE(int(mode));
    World w(options());
    PhysicsWorld& ph = PhysicsWorld::of(w);
    GameObject& floorGo = w.createObject("floor");
    floorGo.transform().setPosition({0, -0.5f, 0});
    floorGo.addComponent<BoxCollider>().setSize({200, 1, 200});
    GameObject& go = w.createObject("body");
    go.transform().setPosition({0, 2, 0});
    auto& counter = go.addComponent<EventCounter>();
    auto& rb = go.addComponent<Rigidbody>();
    rb.setCollisionDetectionMode(mode);
    auto run = [&](int n) {
      for (int i = 0; i < n; ++i) w.frame();
    };
    run(60);
    EXPECT_LT(rb.position().y, -1) << "nothing to collide with: through the floor";
    go.transform().setPosition({0, 2, 0});
    rb.setVelocity({0, 0, 0});
    auto& ball = go.addComponent<SphereCollider>();
    ball.setRadius(0.5f);
    run(100);
    EXPECT_NEAR(rb.position().y, 0.5f, 0.05f) << "resting on the floor";
    EXPECT_EQ(counter.collisionEnter, 1);
    auto hit = ph.raycast({0, 5, 0}, {0, -1, 0}, 10);
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->collider, &ball);
    w.destroy(ball);
    run(60);
    EXPECT_EQ(counter.collisionExit, 1);
    EXPECT_LT(rb.position().y, -1) << "through the floor again";
  }
}

// A kinematic body without a collider glides where it is moved; given one, rays find it there.
TEST_F(PhysicsTest, AKinematicBodyWithoutAColliderMovesAndRaysFindItOnceItHasOne) {
  GameObject& go = world.createObject("carrier");
  auto& rb = go.addComponent<Rigidbody>();
  rb.setKinematic(true);
  steps(1);
  rb.movePosition({3, 0, 0});
  steps(1);
  EXPECT_NEAR(rb.position().x, 3, 1e-5f);
  go.addComponent<BoxCollider>().setSize({1, 1, 1});
  steps(1);
  rb.movePosition({6, 0, 0});
  steps(1);
  auto hit = physics.raycast({6, 5, 0}, {0, -1, 0}, 10);
  ASSERT_TRUE(hit.has_value());
  EXPECT_EQ(hit->rigidbody.get(), &rb);
  EXPECT_FALSE(physics.raycast({3, 5, 0}, {0, -1, 0}, 10).has_value()) << "not where it was";
}

TEST_F(PhysicsTest, KinematicBodiesMoveOnlyWhenMoved) {
  Rigidbody& rb = dynamicBox({0, 5, 0}, {1, 1, 1});
  rb.setKinematic(true);
  steps(10);
  EXPECT_EQ(rb.position(), Vec3(0, 5, 0));
  rb.movePosition({1, 5, 0});
  steps(1);
  EXPECT_NEAR(rb.position().x, 1, 1e-5f);
  EXPECT_NEAR(rb.velocity().x, 1 / dt, 1e-2f);
  rb.setKinematic(false);
  steps(1);
  EXPECT_LT(rb.position().y, 5);
}

TEST_F(PhysicsTest, SlidingFrictionAveragesTheMaterials) {
  GameObject& ground = floor();
  auto groundMat = std::make_shared<PhysicMaterial>();
  groundMat->staticFriction = groundMat->dynamicFriction = 0.6f;
  ground.getComponent<BoxCollider>()->setSharedMaterial(groundMat);
  Rigidbody& rb = dynamicBox({0, 0.5f, 0}, {1, 1, 1});
  auto boxMat = std::make_shared<PhysicMaterial>();
  boxMat->staticFriction = boxMat->dynamicFriction = 0.2f;
  rb.gameObject().getComponent<BoxCollider>()->setSharedMaterial(boxMat);
  steps(10);
  rb.setVelocity({5, 0, 0});
  steps(25);
  // Friction 0.4 (the average) decelerates at 0.4 g.
  EXPECT_NEAR(rb.velocity().x, 5 - 0.4f * g * 0.5f, 0.15f);
  // A change applies from the next step: ice under the box leaves (0 + 0.2) / 2.
  groundMat->dynamicFriction = 0;
  float v0 = rb.velocity().x;
  steps(25);
  EXPECT_NEAR(rb.velocity().x, v0 - 0.1f * g * 0.5f, 0.15f);
}

TEST_F(PhysicsTest, MaterialsComeFromContentByIdAndAreShared) {
  auto a = physics.material("Tyre");
  auto b = physics.material("Tyre");
  EXPECT_EQ(a.get(), b.get());
  GameObject& go = staticBox({0, 0, 0}, {1, 1, 1});
  auto& col = *go.getComponent<BoxCollider>();
  EXPECT_EQ(col.sharedMaterial(), nullptr);
  EXPECT_FLOAT_EQ(combineMaterialValues(0.2f, PhysicMaterialCombine::Average, 0.6f,
                                        PhysicMaterialCombine::Average),
                  0.4f);
  EXPECT_FLOAT_EQ(combineMaterialValues(0.2f, PhysicMaterialCombine::Average, 0.6f,
                                        PhysicMaterialCombine::Maximum),
                  0.6f);
}

TEST_F(PhysicsTest, BodiesComeToRestAndSleep) {
  floor();
  Rigidbody& rb = dynamicBox({0, 2, 0}, {1, 1, 1});
  steps(300);
  EXPECT_NEAR(rb.position().y, 0.5f, 0.02f);
  EXPECT_TRUE(rb.isSleeping());
  rb.addForce({0, 300, 0}, ForceMode::Impulse);
  steps(1);
  EXPECT_FALSE(rb.isSleeping());
  EXPECT_GT(rb.velocity().y, 1);
}

}  // namespace
}  // namespace motorua::test

namespace motorua::test {

// The layers that pass through each other come from content, like the materials.
TEST(PhysicsLayers, PairsListedInContentPassThroughEachOtherAndBadEntriesAreWarnedAbout) {
  ContentDir dir;
  std::filesystem::create_directories(dir.root / "physics");
  dir.write("physics/layers.json", R"({"ignore": [[3, 8], [3], "x"]})");
  WorldOptions o;
  o.contentRoot = dir.path();
  o.frameDelta = 0.02;
  World world(o);
  PhysicsWorld& physics = PhysicsWorld::of(world);
  EXPECT_TRUE(physics.getIgnoreLayerCollision(3, 8));
  EXPECT_TRUE(physics.getIgnoreLayerCollision(8, 3));
  EXPECT_FALSE(physics.getIgnoreLayerCollision(0, 8));
  int warnings = 0;
  for (auto& e : world.log().entries()) warnings += e.level == LogLevel::Warning;
  EXPECT_EQ(warnings, 2) << "one per bad pair";

  GameObject& floor = world.createObject("floor");
  floor.setLayer(3);
  floor.transform().setPosition({0, -0.5f, 0});
  floor.addComponent<BoxCollider>().setSize({20, 1, 20});
  auto drop = [&](int layer, float x) -> Rigidbody& {
    GameObject& go = world.createObject("box");
    go.setLayer(layer);
    go.transform().setPosition({x, 1, 0});
    go.addComponent<BoxCollider>().setSize({0.5f, 0.5f, 0.5f});
    return go.addComponent<Rigidbody>();
  };
  Rigidbody& through = drop(8, -2);
  Rigidbody& lands = drop(0, 2);
  for (int i = 0; i < 100; ++i) world.frame();
  EXPECT_LT(through.position().y, -5) << "layer 8 falls through the floor's layer";
  EXPECT_NEAR(lands.position().y, 0.25f, 0.05f);
}

}  // namespace motorua::test
