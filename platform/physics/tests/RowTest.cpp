// The solver's rows: ours give what Bullet's own scalar rows give, to the bit.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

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

TEST(SolverRows, GiveWhatBulletsScalarRowsGiveToTheBit) {
  btSequentialImpulseConstraintSolver bullet;
  const btSingleConstraintRowSolver theirs[] = {bullet.getScalarConstraintRowSolverGeneric(),
                                                bullet.getScalarConstraintRowSolverLowerLimit()};
  const btSingleConstraintRowSolver ours[] = {&detail::solveRow, &detail::solveContactRow};
  btRigidBody owner(btRigidBody::btRigidBodyConstructionInfo(1, nullptr, nullptr));
  std::uint32_t seed = 12345;
  auto next = [&] {  // -4 .. 4, with odd fractions
    seed = seed * 1664525u + 1013904223u;
    return float(int(seed >> 8) % 80000 - 40000) / 9973.0f;
  };
  auto vec = [&] { return btVector3(next(), next(), next()); };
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

}  // namespace
}  // namespace motorua::test
