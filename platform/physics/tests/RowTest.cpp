// The solver's rows: ours give what Bullet's own scalar rows give, our joints' rows are set up
// as Bullet's own set-up sets them up, and a group comes out of our solver as out of Bullet's,
// to the bit.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <memory>
#include <vector>

#include "platform/physics/detail/JointConstraint.h"
#include "platform/physics/detail/PhysicsImpl.h"

namespace motorua::test {
namespace {

struct Row {
  btSolverBody a, b;
  btSolverConstraint c;
};

bool same(const btVector3& x, const btVector3& y) {
  return std::memcmp(&x[0], &y[0], 3 * sizeof(btScalar)) == 0;
}

// Every bit of a value, the unused fourth place of a vector too.
template <class T>
bool bits(const T& x, const T& y) {
  return std::memcmp(&x, &y, sizeof(T)) == 0;
}

// Odd fractions in -4 .. 4, the same run for the same seed.
struct Numbers {
  std::uint32_t seed;
  float next() {
    seed = seed * 1664525u + 1013904223u;
    return float(int(seed >> 8) % 80000 - 40000) / 9973.0f;
  }
  btVector3 vec(float scale = 1) { return btVector3(next(), next(), next()) * scale; }
};

TEST(SolverRows, GiveWhatBulletsScalarRowsGiveToTheBit) {
  btSequentialImpulseConstraintSolver bullet;
  const btSingleConstraintRowSolver theirs[] = {bullet.getScalarConstraintRowSolverGeneric(),
                                                bullet.getScalarConstraintRowSolverLowerLimit()};
  const btSingleConstraintRowSolver ours[] = {&detail::solveRow, &detail::solveContactRow};
  btRigidBody owner(btRigidBody::btRigidBodyConstructionInfo(1, nullptr, nullptr));
  Numbers numbers{12345};
  auto next = [&] { return numbers.next(); };
  auto vec = [&] { return numbers.vec(); };
  int clampedLow = 0, clampedHigh = 0, inside = 0;
  for (int i = 0; i < 3000; ++i) {
    Row r;
    std::memset(static_cast<void*>(&r), 0, sizeof r);
    for (btSolverBody* s : {&r.a, &r.b}) {
      s->m_deltaLinearVelocity = vec();
      s->m_deltaAngularVelocity = vec();
      s->m_linearFactor = i % 3 ? btVector3(1, 1, 1) : btVector3(1, 0, 1);
      s->m_angularFactor = i % 5 ? btVector3(1, 1, 1) : btVector3(0, 1, 0);
      s->m_invMass = btVector3(1, 1, 1) * std::fabs(next());
      s->m_originalBody = &owner;
    }
    if (i % 7 == 0) r.b.m_originalBody = nullptr;  // the world's fixed body
    r.c.m_contactNormal1 = vec();
    r.c.m_contactNormal2 = -r.c.m_contactNormal1;
    r.c.m_relpos1CrossNormal = vec();
    r.c.m_relpos2CrossNormal = vec();
    r.c.m_angularComponentA = vec();
    r.c.m_angularComponentB = vec();
    r.c.m_jacDiagABInv = std::fabs(next()) * (i % 3 ? 1 : 0.01f);
    r.c.m_rhs = next();
    r.c.m_cfm = i % 4 ? 0 : std::fabs(next()) * 0.1f;
    r.c.m_appliedImpulse = next();
    r.c.m_lowerLimit = i % 2 ? -std::fabs(next()) : 0;
    r.c.m_upperLimit = std::fabs(next());
    for (int kind = 0; kind < 2; ++kind) {
      Row mine = r, ref = r;
      btScalar dMine = ours[kind](mine.a, mine.b, mine.c);
      btScalar dRef = theirs[kind](ref.a, ref.b, ref.c);
      float applied = ref.c.m_appliedImpulse;
      bool low = applied == r.c.m_lowerLimit, high = kind == 0 && applied == r.c.m_upperLimit;
      clampedLow += low;
      clampedHigh += high;
      inside += !low && !high;
      ASSERT_EQ(std::memcmp(&dMine, &dRef, sizeof dRef), 0) << i << " kind " << kind;
      ASSERT_EQ(std::memcmp(&mine.c.m_appliedImpulse, &ref.c.m_appliedImpulse, sizeof dRef), 0);
      for (auto [x, y] : {std::pair{&mine.a, &ref.a}, std::pair{&mine.b, &ref.b}}) {
        ASSERT_TRUE(same(x->m_deltaLinearVelocity, y->m_deltaLinearVelocity)) << i;
        ASSERT_TRUE(same(x->m_deltaAngularVelocity, y->m_deltaAngularVelocity)) << i;
      }
    }
  }
  // The table reaches every branch: clamped at either limit and left inside them.
  EXPECT_GT(clampedLow, 100);
  EXPECT_GT(clampedHigh, 100);
  EXPECT_GT(inside, 100);
}

// A solver's set-up of one group's bodies and joints, as its solveGroup starts it.
template <class Base>
struct GroupSetUp : Base {
  struct Result {
    std::vector<btSolverConstraint> rows;
    int bodies = 0;      // solver bodies, the world's fixed one among them
    int iterations = 0;  // the most any row asks for
  };
  Result run(std::vector<btCollisionObject*> bodies, std::vector<btTypedConstraint*> joints,
             const btContactSolverInfo& info) {
    this->m_fixedBodyId = -1;
    this->m_maxOverrideNumSolverIterations = 0;
    this->convertBodies(bodies.data(), int(bodies.size()), info);
    this->convertJoints(joints.data(), int(joints.size()), info);
    Result r;
    const auto& pool = this->m_tmpSolverNonContactConstraintPool;
    for (int i = 0; i < pool.size(); ++i) r.rows.push_back(pool[i]);
    r.bodies = this->m_tmpSolverBodyPool.size();
    r.iterations = this->m_maxOverrideNumSolverIterations;
    return r;
  }
};

// Which field of two rows differs, or null.
const char* differs(const btSolverConstraint& x, const btSolverConstraint& y) {
#define MOTORUA_FIELD(f) \
  if (!bits(x.f, y.f)) return #f;
  MOTORUA_FIELD(m_relpos1CrossNormal)
  MOTORUA_FIELD(m_contactNormal1)
  MOTORUA_FIELD(m_relpos2CrossNormal)
  MOTORUA_FIELD(m_contactNormal2)
  MOTORUA_FIELD(m_angularComponentA)
  MOTORUA_FIELD(m_angularComponentB)
  MOTORUA_FIELD(m_appliedPushImpulse)
  MOTORUA_FIELD(m_appliedImpulse)
  MOTORUA_FIELD(m_friction)
  MOTORUA_FIELD(m_jacDiagABInv)
  MOTORUA_FIELD(m_rhs)
  MOTORUA_FIELD(m_cfm)
  MOTORUA_FIELD(m_lowerLimit)
  MOTORUA_FIELD(m_upperLimit)
  MOTORUA_FIELD(m_rhsPenetration)
  MOTORUA_FIELD(m_originalContactPoint)
  MOTORUA_FIELD(m_overrideNumSolverIterations)
  MOTORUA_FIELD(m_frictionIndex)
  MOTORUA_FIELD(m_solverBodyIdA)
  MOTORUA_FIELD(m_solverBodyIdB)
#undef MOTORUA_FIELD
  return nullptr;
}

// Joints of every kind the game builds, and of Bullet's own, between bodies in random states.
struct JointCase {
  const char* what;
  float axes[6][2] = {};  // low, high per axis (low > high frees it); all locked if not given
  bool toFixed = false;
  bool enabled = true;
  float breaking = SIMD_INFINITY;
  int iterations = -1;  // the joint's own, or the solver's
  bool ownErpCfm = false;
  bool feedback = false;
};

TEST(SolverRows, JointsAreSetUpAsBulletSetsThemUpToTheBit) {
  const JointCase cases[] = {
      {.what = "welded"},
      {.what = "hinge", .axes = {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {1, -1}}},
      {.what = "stopped angles",
       .axes = {{0, 0}, {0, 0}, {0, 0}, {-0.2f, 0.3f}, {-0.1f, 0.1f}, {-0.4f, 0.2f}}},
      {.what = "suspension", .axes = {{0, 0}, {-0.05f, 0.08f}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}},
      {.what = "to the world",
       .axes = {{0, 0}, {0, 0}, {0, 0}, {-0.1f, 0.1f}, {0, 0}, {0, 0}},
       .toFixed = true},
      {.what = "breaks easily", .breaking = 0.5f},
      {.what = "own iterations", .iterations = 30},
      {.what = "own erp and cfm",
       .axes = {{0, 0}, {-0.1f, 0.1f}, {0, 0}, {0, 0}, {0, 0}, {0, 0}},
       .ownErpCfm = true},
      {.what = "with feedback", .feedback = true},
      {.what = "switched off", .enabled = false},
  };

  Numbers numbers{777};
  auto body = [](float mass) {
    return std::make_unique<btRigidBody>(btRigidBody::btRigidBodyConstructionInfo(
        mass, nullptr, nullptr, btVector3(0.4f, 0.7f, 0.5f) * mass));
  };
  // Moving and pushed, or at rest where the joint holds it (where signed zeros tell).
  auto place = [&](btRigidBody& b, float speed, bool rest) {
    btQuaternion q(numbers.next(), numbers.next(), numbers.next(), numbers.next());
    b.setCenterOfMassTransform(rest ? btTransform::getIdentity()
                                    : btTransform(q.normalized(), numbers.vec(0.1f)));
    b.updateInertiaTensor();
    b.setLinearVelocity(numbers.vec(rest ? 0 : speed));
    b.setAngularVelocity(numbers.vec(rest ? 0 : speed));
    b.clearForces();
    if (rest) return;
    b.applyCentralForce(numbers.vec(20));
    b.applyTorque(numbers.vec(5));
  };
  btContactSolverInfo info;
  info.m_timeStep = 0.02f;
  info.m_damping = 0.9f;  // not 1, so that the damping term is seen
  info.m_globalCfm = 0.001f;

  int rows = 0, broken = 0, fixedBodies = 0, spun = 0;
  for (int trial = 0; trial < 60; ++trial) {
    // Three bodies (one with its turn held to an axis), the world's fixed one, and every case
    // between them, with one of Bullet's own joints among them.
    const bool rest = trial % 5 == 4;
    auto a = body(2.3f), b = body(0.7f), c = body(7.9f), fixed = body(0);
    for (auto* x : {a.get(), b.get(), c.get()}) place(*x, trial % 3 ? 1.0f : 0.05f, rest);
    c->setAngularFactor(btVector3(0, 1, 0));
    std::vector<std::unique_ptr<btTypedConstraint>> joints;
    btJointFeedback feedback;
    for (const JointCase& k : cases) {
      btRigidBody& first = trial % 2 ? *a : *c;
      btRigidBody& second = k.toFixed ? *fixed : *b;
      btTransform frameA(btQuaternion(numbers.vec(), 0.3f), numbers.vec(0.2f));
      btTransform frameB(btQuaternion(numbers.vec(), -0.2f), numbers.vec(0.2f));
      if (rest) frameA = frameB = btTransform::getIdentity();
      auto j = std::make_unique<detail::JointConstraint>(first, second, frameA, frameB);
      for (int i = 0; i < 6; ++i) j->setLimit(i, k.axes[i][0], k.axes[i][1]);
      j->setBounce(3, 0.4f);
      j->setStep(1 / info.m_timeStep, info.m_erp);
      if (k.ownErpCfm) {
        j->setParam(BT_CONSTRAINT_STOP_ERP, 0.6f, 1);
        j->setParam(BT_CONSTRAINT_STOP_CFM, 0.01f, 1);
      }
      j->setEnabled(k.enabled);
      j->setBreakingImpulseThreshold(k.breaking);
      j->setOverrideNumSolverIterations(k.iterations);
      if (k.feedback) j->setJointFeedback(&feedback);
      joints.push_back(std::move(j));
    }
    joints.push_back(std::make_unique<btHingeConstraint>(*a, *c, btVector3(0.1f, 0.2f, 0),
                                                         btVector3(0, -0.2f, 0.1f),
                                                         btVector3(0, 0, 1), btVector3(0, 0, 1)));
    joints.push_back(std::make_unique<btPoint2PointConstraint>(*b, btVector3(0.3f, 0, 0)));

    std::vector<btTypedConstraint*> list;
    for (auto& j : joints) list.push_back(j.get());
    std::vector<btCollisionObject*> bodies{a.get(), b.get(), c.get()};
    GroupSetUp<btSequentialImpulseConstraintSolver> bullet;
    GroupSetUp<detail::Solver> ours;
    auto theirs = bullet.run(bodies, list, info);
    auto mine = ours.run(bodies, list, info);

    ASSERT_EQ(mine.rows.size(), theirs.rows.size()) << trial;
    EXPECT_EQ(mine.bodies, theirs.bodies) << trial;
    EXPECT_EQ(mine.iterations, theirs.iterations) << trial;
    for (size_t i = 0; i < mine.rows.size(); ++i) {
      const btSolverConstraint& r = theirs.rows[i];
      const char* field = differs(mine.rows[i], r);
      const char* joint = "one of Bullet's";
      for (size_t k = 0; k < std::size(cases); ++k)
        if (r.m_originalContactPoint == joints[k].get()) joint = cases[k].what;
      ASSERT_TRUE(field == nullptr)
          << "trial " << trial << " row " << i << " (" << joint << "): " << field;
      broken += r.m_upperLimit == 0.5f || r.m_lowerLimit == -0.5f;
      spun += r.m_angularComponentA.x() == 0 && r.m_angularComponentA.z() == 0 &&
              r.m_angularComponentA.y() != 0;
    }
    rows += int(mine.rows.size());
    fixedBodies += theirs.bodies > 3;
  }
  // The table reaches every path: clamped by a breaking threshold, a joint to the world's fixed
  // body, a body turning about one axis only, and plenty of rows.
  EXPECT_GT(rows, 60 * 30);
  EXPECT_GT(broken, 30);
  EXPECT_EQ(fixedBodies, 60);
  EXPECT_GT(spun, 30);
}

// A small group as an island brings it to the solver: three bodies (one turning about one axis
// only) and the world's fixed one, our joints and one of Bullet's, and contacts between them
// with last step's impulses to start from. The same seed builds the same group.
struct Group {
  std::vector<std::unique_ptr<btRigidBody>> bodies;  // the fixed one last
  std::vector<std::unique_ptr<btTypedConstraint>> joints;
  std::vector<std::unique_ptr<btPersistentManifold>> manifolds;

  explicit Group(std::uint32_t seed) {
    Numbers numbers{seed};
    for (float mass : {2.3f, 0.7f, 7.9f, 0.0f})
      bodies.push_back(std::make_unique<btRigidBody>(btRigidBody::btRigidBodyConstructionInfo(
          mass, nullptr, nullptr, btVector3(0.4f, 0.7f, 0.5f) * mass)));
    for (int i = 0; i < 3; ++i) {
      btRigidBody& b = *bodies[i];
      btQuaternion q(numbers.next(), numbers.next(), numbers.next(), numbers.next());
      b.setCenterOfMassTransform(btTransform(q.normalized(), numbers.vec(0.3f)));
      b.updateInertiaTensor();
      b.setLinearVelocity(numbers.vec(0.5f));
      b.setAngularVelocity(numbers.vec(0.5f));
      b.applyCentralForce(numbers.vec(20));
      b.applyTorque(numbers.vec(5));
    }
    bodies[2]->setAngularFactor(btVector3(0, 1, 0));
    btRigidBody &a = *bodies[0], &b = *bodies[1], &c = *bodies[2], &fixed = *bodies[3];
    auto joint = [&](btRigidBody& x, btRigidBody& y) -> detail::JointConstraint& {
      btTransform frameX(btQuaternion(numbers.vec(), 0.2f), numbers.vec(0.2f));
      btTransform frameY(btQuaternion(numbers.vec(), -0.1f), numbers.vec(0.2f));
      auto j = std::make_unique<detail::JointConstraint>(x, y, frameX, frameY);
      for (int i = 0; i < 6; ++i) j->setLimit(i, 0, 0);
      j->setStep(50, 0.2f);
      joints.push_back(std::move(j));
      return static_cast<detail::JointConstraint&>(*joints.back());
    };
    joint(a, b);
    joint(a, c).setLimit(5, 1, -1);
    auto& stops = joint(b, fixed);
    for (int i = 3; i < 6; ++i) stops.setLimit(i, -0.1f, 0.1f);
    auto& spring = joint(c, b);
    spring.setLimit(1, -0.05f, 0.05f);
    spring.setOverrideNumSolverIterations(30);
    joint(b, c).setBreakingImpulseThreshold(0.05f);
    joints.push_back(std::make_unique<btHingeConstraint>(a, c, btVector3(0.1f, 0.2f, 0),
                                                         btVector3(0, -0.2f, 0.1f),
                                                         btVector3(0, 0, 1), btVector3(0, 0, 1)));
    // Contacts: two points of a on the ground, one of c, one between a and b.
    auto touch = [&](btRigidBody& x, btRigidBody& y, int points) {
      auto m = std::make_unique<btPersistentManifold>(&x, &y, 0, 0.02f, 0.1f);
      for (int k = 0; k < points; ++k) {
        btVector3 normal = (btVector3(0, 1, 0) + numbers.vec(0.1f)).normalized();
        btVector3 local = numbers.vec(0.3f);
        btScalar distance = numbers.next() * 0.005f;
        btManifoldPoint p(local, y.getWorldTransform().invXform(x.getWorldTransform() * local),
                          normal, distance);
        p.m_positionWorldOnA = x.getWorldTransform() * local;
        p.m_positionWorldOnB = p.m_positionWorldOnA - normal * distance;
        p.m_combinedFriction = 0.9f;
        p.m_combinedRestitution = k % 2 ? 0.3f : 0;
        p.m_combinedRollingFriction = k % 2 ? 0 : 0.02f;
        p.m_appliedImpulse = std::fabs(numbers.next());
        p.m_appliedImpulseLateral1 = numbers.next() * 0.2f;
        m->addManifoldPoint(p);
      }
      manifolds.push_back(std::move(m));
    };
    touch(a, fixed, 2);
    touch(c, fixed, 1);
    touch(a, b, 1);
  }

  void solve(btConstraintSolver& solver, const btContactSolverInfo& info) {
    std::vector<btCollisionObject*> island{bodies[0].get(), bodies[1].get(), bodies[2].get()};
    std::vector<btPersistentManifold*> contacts;
    for (auto& m : manifolds) contacts.push_back(m.get());
    std::vector<btTypedConstraint*> list;
    for (auto& j : joints) list.push_back(j.get());
    solver.solveGroup(island.data(), int(island.size()), contacts.data(), int(contacts.size()),
                      list.data(), int(list.size()), info, nullptr, nullptr);
  }
};

TEST(SolverRows, AGroupEndsAsBulletsSolverEndsItToTheBit) {
  btContactSolverInfo info;
  info.m_timeStep = 0.02f;
  info.m_numIterations = 10;
  int pressed = 0, rubbed = 0, broke = 0;
  for (std::uint32_t trial = 0; trial < 40; ++trial) {
    Group theirs(1000 + trial), mine(1000 + trial);
    btSequentialImpulseConstraintSolver bullet;
    detail::Solver ours;
    theirs.solve(bullet, info);
    mine.solve(ours, info);
    for (size_t i = 0; i < 3; ++i) {
      const btRigidBody &x = *mine.bodies[i], &y = *theirs.bodies[i];
      ASSERT_TRUE(bits(x.getLinearVelocity(), y.getLinearVelocity())) << trial << " body " << i;
      ASSERT_TRUE(bits(x.getAngularVelocity(), y.getAngularVelocity())) << trial << " body " << i;
      for (int r = 0; r < 3; ++r)  // moved by the contacts' split impulses
        ASSERT_TRUE(bits(x.getWorldTransform().getBasis()[r], y.getWorldTransform().getBasis()[r]))
            << trial << " body " << i;
      ASSERT_TRUE(bits(x.getWorldTransform().getOrigin(), y.getWorldTransform().getOrigin()))
          << trial << " body " << i;
    }
    for (size_t j = 0; j < mine.joints.size(); ++j) {
      btScalar x = mine.joints[j]->getAppliedImpulse(), y = theirs.joints[j]->getAppliedImpulse();
      ASSERT_TRUE(bits(x, y)) << trial << " joint " << j;
      ASSERT_EQ(mine.joints[j]->isEnabled(), theirs.joints[j]->isEnabled()) << trial;
      broke += !theirs.joints[j]->isEnabled();
    }
    for (size_t m = 0; m < mine.manifolds.size(); ++m)
      for (int k = 0; k < mine.manifolds[m]->getNumContacts(); ++k) {
        const btManifoldPoint& x = mine.manifolds[m]->getContactPoint(k);
        const btManifoldPoint& y = theirs.manifolds[m]->getContactPoint(k);
        ASSERT_TRUE(bits(x.m_appliedImpulse, y.m_appliedImpulse)) << trial << " contact " << m;
        ASSERT_TRUE(bits(x.m_appliedImpulseLateral1, y.m_appliedImpulseLateral1)) << trial;
        pressed += y.m_appliedImpulse > 0;
        rubbed += y.m_appliedImpulseLateral1 != 0;
      }
  }
  // The contacts pushed and rubbed, and the weak joint broke, in most trials.
  EXPECT_GT(pressed, 40);
  EXPECT_GT(rubbed, 40);
  EXPECT_GT(broke, 20);
}

}  // namespace
}  // namespace motorua::test
