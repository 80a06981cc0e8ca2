// The solve: Bullet's sequential impulse solver run island by island, each island with the
// iterations its bodies ask for, its joints in the order they were added and its contacts in an
// order of their own, whatever the other islands hold; and the solver's rows, solved and (for
// joints) set up the same to the bit as Bullet's own scalar code does it, in four-float vector
// arithmetic.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/physics/detail/PhysicsImpl.h"

namespace motorua::detail {

namespace {
int islandOf(const btTypedConstraint& c) {
  int a = c.getRigidBodyA().getIslandTag();
  return a >= 0 ? a : c.getRigidBodyB().getIslandTag();
}

// Where an object stands among the others, whatever else the world holds: static and trigger
// colliders by their place in the list, then bodies by registration.
std::uint64_t rankOf(const btCollisionObject* o) {
  switch (o->getUserIndex()) {
    case kTagCollider:
      return static_cast<const ColliderData*>(o->getUserPointer())->slot;
    case kTagBody:
      return (std::uint64_t{1} << 63) | static_cast<const BodyData*>(o->getUserPointer())->order;
    default:
      return ~std::uint64_t{0};
  }
}

ManifoldKey keyOf(const btPersistentManifold& m) {
  ManifoldKey k{rankOf(m.getBody0()), rankOf(m.getBody1()), -1, -1};
  if (m.getNumContacts() > 0) {
    const btManifoldPoint& p = m.getContactPoint(0);
    k.partFirst = p.m_index0;
    k.partSecond = p.m_index1;
  }
  if (k.second < k.first) std::swap(k.first, k.second), std::swap(k.partFirst, k.partSecond);
  return k;
}
}  // namespace

void DynamicsWorld::solveConstraints(btContactSolverInfo& info) {
  Islands& is = islands_;
  is.world = this;
  is.info = &info;
  int n = m_constraints.size();
  is.order.clear();
  for (int i = 0; i < n; ++i) is.order.emplace_back(islandOf(*m_constraints[i]), i);
  std::sort(is.order.begin(), is.order.end());
  is.sorted.clear();
  for (const auto& [island, i] : is.order) is.sorted.push_back(m_constraints[i]);
  m_constraintSolver->prepareSolve(getNumCollisionObjects(), getDispatcher()->getNumManifolds());
  m_islandManager->buildAndProcessIslands(getDispatcher(), this, &is);
  m_constraintSolver->allSolved(info, getDebugDrawer());
}

void DynamicsWorld::Islands::processIsland(btCollisionObject** bodies, int numBodies,
                                           btPersistentManifold** manifolds, int numManifolds,
                                           int islandId) {
  // Unsplit (islandId < 0, not the way this world runs): one call with every body and joint.
  btTypedConstraint** joints = sorted.empty() ? nullptr : sorted.data();
  int numJoints = int(sorted.size());
  island = *info;
  if (islandId >= 0) {
    auto first = std::lower_bound(order.begin(), order.end(), std::pair(islandId, 0));
    auto last = std::lower_bound(first, order.end(), std::pair(islandId + 1, 0));
    joints = first == last ? nullptr : sorted.data() + (first - order.begin());
    numJoints = int(last - first);
    // An island holds only dynamic bodies: the static and kinematic ones it touches are not in it.
    int iterations = 0;
    // A body keeps its solverIterations in Bullet's second user index.
    for (int i = 0; i < numBodies; ++i)
      if (bodies[i]->getUserIndex() == kTagBody)
        iterations = std::max(iterations, bodies[i]->getUserIndex2());
    if (iterations > 0) island.m_numIterations = iterations;
  }
  // Bullet hands an island its manifolds in an order that depends on the other islands' (it
  // sorts the world's list by island, unstably), so a stack's contacts would come out
  // differently depending on what else the world holds. They go in a fixed order instead:
  // the latest bodies' first, the ground's last, so that in a stack built from the ground up
  // the weight on top is passed down within one iteration.
  contacts.clear();
  for (int i = 0; i < numManifolds; ++i) contacts.emplace_back(keyOf(*manifolds[i]), manifolds[i]);
  std::sort(contacts.begin(), contacts.end(),
            [](const auto& x, const auto& y) { return y.first < x.first; });
  sortedManifolds.clear();
  for (const auto& c : contacts) sortedManifolds.push_back(c.second);
  world->m_constraintSolver->solveGroup(bodies, numBodies, sortedManifolds.data(), numManifolds,
                                        joints, numJoints, island, world->getDebugDrawer(),
                                        world->getDispatcher());
}

// ---- the rows ----

namespace {

// Four floats in one register where the target has one (SSE, NEON), plain floats elsewhere.
using F4 = float __attribute__((vector_size(16)));

[[gnu::always_inline]] inline F4 load(const btVector3& v) {
  F4 r;
  std::memcpy(&r, &v[0], sizeof r);
  return r;
}
[[gnu::always_inline]] inline void store(btVector3& v, F4 r) {
  std::memcpy(&v[0], &r, sizeof r);
}
// x x' + y y' + z z', added in that order.
[[gnu::always_inline]] inline float dot3(F4 p) {
  return p[0] + p[1] + p[2];
}
// What one row's impulse change does to a body's velocity changes.
[[gnu::always_inline]] inline void push(btSolverBody& b, const btVector3& normal,
                                        const btVector3& angular, float impulse) {
  if (!b.m_originalBody) return;
  F4 linear = load(normal) * load(b.internalGetInvMass()) * impulse * load(b.m_linearFactor);
  F4 turn = load(angular) * (impulse * load(b.m_angularFactor));
  linear[3] = turn[3] = 0;
  store(b.m_deltaLinearVelocity, load(b.m_deltaLinearVelocity) + linear);
  store(b.m_deltaAngularVelocity, load(b.m_deltaAngularVelocity) + turn);
}
// The impulse change a row asks for, before its limits.
[[gnu::always_inline]] inline float rowDelta(btSolverBody& a, btSolverBody& b,
                                             const btSolverConstraint& c) {
  float delta = c.m_rhs - float(c.m_appliedImpulse) * c.m_cfm;
  float va = dot3(load(c.m_contactNormal1) * load(a.m_deltaLinearVelocity)) +
             dot3(load(c.m_relpos1CrossNormal) * load(a.m_deltaAngularVelocity));
  float vb = dot3(load(c.m_contactNormal2) * load(b.m_deltaLinearVelocity)) +
             dot3(load(c.m_relpos2CrossNormal) * load(b.m_deltaAngularVelocity));
  delta -= va * c.m_jacDiagABInv;
  delta -= vb * c.m_jacDiagABInv;
  return delta;
}

// The row's residual, for the solver's early exit: its change of velocity, worked out as Bullet
// works it out (in double).
[[gnu::always_inline]] inline btScalar residual(float delta, const btSolverConstraint& c) {
  return btScalar(1.0 / double(c.m_jacDiagABInv) * double(delta));
}

}  // namespace

namespace {
// Bullet's projected Gauss-Seidel row, step for step as its scalar reference does it (so the
// results are the same to the bit), on four lanes at a time. A contact's row has no upper limit.
template <bool kUpperLimit>
btScalar solve(btSolverBody& a, btSolverBody& b, const btSolverConstraint& c) {
  float delta = rowDelta(a, b, c);
  const float sum = float(c.m_appliedImpulse) + delta;
  if (sum < c.m_lowerLimit) {
    delta = c.m_lowerLimit - c.m_appliedImpulse;
    c.m_appliedImpulse = c.m_lowerLimit;
  } else if (kUpperLimit && sum > c.m_upperLimit) {
    delta = c.m_upperLimit - c.m_appliedImpulse;
    c.m_appliedImpulse = c.m_upperLimit;
  } else {
    c.m_appliedImpulse = sum;
  }
  push(a, c.m_contactNormal1, c.m_angularComponentA, delta);
  push(b, c.m_contactNormal2, c.m_angularComponentB, delta);
  return residual(delta, c);
}
}  // namespace

btScalar solveRow(btSolverBody& a, btSolverBody& b, const btSolverConstraint& c) {
  return solve<true>(a, b, c);
}

btScalar solveContactRow(btSolverBody& a, btSolverBody& b, const btSolverConstraint& c) {
  return solve<false>(a, b, c);
}

// ---- the joints' rows ----

namespace {

// A body's world inverse inertia by columns, for products with four lanes at a time.
struct Inertia {
  F4 x, y, z;
};

Inertia columnsOf(const btMatrix3x3& m) {
  Inertia r;
  for (int i = 0; i < 3; ++i) {
    r.x[i] = m[i][0];
    r.y[i] = m[i][1];
    r.z[i] = m[i][2];
  }
  r.x[3] = r.y[3] = r.z[3] = 0;
  return r;
}

// m v, each lane added up in the order of Bullet's row-by-row dot products.
[[gnu::always_inline]] inline F4 times(const Inertia& m, F4 v) {
  return m.x * v[0] + m.y * v[1] + m.z * v[2];
}

// A vector with Bullet's zero in the unused fourth place.
[[gnu::always_inline]] inline void store3(btVector3& v, F4 r) {
  r[3] = 0;
  store(v, r);
}

}  // namespace

void Solver::convertJoints(btTypedConstraint** constraints, int numConstraints,
                           const btContactSolverInfo& info) {
  for (int i = 0; i < numConstraints; ++i) {
    constraints[i]->buildJacobian();
    constraints[i]->internalSetAppliedImpulse(0);
  }
  m_tmpConstraintSizesPool.resizeNoInitialize(numConstraints);
  int totalRows = 0;
  for (int i = 0; i < numConstraints; ++i) {
    btTypedConstraint& c = *constraints[i];
    btTypedConstraint::btConstraintInfo1& sizes = m_tmpConstraintSizesPool[i];
    if (btJointFeedback* fb = c.getJointFeedback()) {
      fb->m_appliedForceBodyA.setZero();
      fb->m_appliedTorqueBodyA.setZero();
      fb->m_appliedForceBodyB.setZero();
      fb->m_appliedTorqueBodyB.setZero();
    }
    if (c.isEnabled()) {
      c.getInfo1(&sizes);
    } else {
      sizes.m_numConstraintRows = 0;
      sizes.nub = 0;
    }
    totalRows += sizes.m_numConstraintRows;
  }
  m_tmpSolverNonContactConstraintPool.resizeNoInitialize(totalRows);
  int row = 0;
  for (int i = 0; i < numConstraints; ++i) {
    const int n = m_tmpConstraintSizesPool[i].m_numConstraintRows;
    if (n == 0) continue;
    btTypedConstraint& c = *constraints[i];
    int a = getOrInitSolverBody(c.getRigidBodyA(), info.m_timeStep);
    int b = getOrInitSolverBody(c.getRigidBodyB(), info.m_timeStep);
    setUpJoint(&m_tmpSolverNonContactConstraintPool[row], c, n, a, b, info);
    row += n;
  }
}

void Solver::setUpJoint(btSolverConstraint* rows, btTypedConstraint& joint, int numRows, int bodyA,
                        int bodyB, const btContactSolverInfo& info) {
  const int iterations = joint.getOverrideNumSolverIterations() > 0
                             ? joint.getOverrideNumSolverIterations()
                             : info.m_numIterations;
  m_maxOverrideNumSolverIterations = std::max(m_maxOverrideNumSolverIterations, iterations);

  // What the joint does not write stays zero, as in Bullet's rows.
  std::memset(static_cast<void*>(rows), 0, sizeof(btSolverConstraint) * std::size_t(numRows));
  for (int j = 0; j < numRows; ++j) {
    btSolverConstraint& r = rows[j];
    r.m_lowerLimit = -SIMD_INFINITY;
    r.m_upperLimit = SIMD_INFINITY;
    r.m_solverBodyIdA = bodyA;
    r.m_solverBodyIdB = bodyB;
    r.m_overrideNumSolverIterations = iterations;
  }
  btTypedConstraint::btConstraintInfo2 info2;
  info2.fps = 1.f / info.m_timeStep;
  info2.erp = info.m_erp;
  info2.m_J1linearAxis = &rows->m_contactNormal1[0];
  info2.m_J1angularAxis = &rows->m_relpos1CrossNormal[0];
  info2.m_J2linearAxis = &rows->m_contactNormal2[0];
  info2.m_J2angularAxis = &rows->m_relpos2CrossNormal[0];
  static_assert(sizeof(btSolverConstraint) % sizeof(btScalar) == 0);
  info2.rowskip = int(sizeof(btSolverConstraint) / sizeof(btScalar));
  info2.m_constraintError = &rows->m_rhs;
  rows->m_cfm = info.m_globalCfm;  // the first row's only: the joint spreads it
  info2.cfm = &rows->m_cfm;
  info2.m_damping = info.m_damping;
  info2.m_lowerLimit = &rows->m_lowerLimit;
  info2.m_upperLimit = &rows->m_upperLimit;
  info2.m_numIterations = info.m_numIterations;
  joint.getInfo2(&info2);

  // Once per joint what Bullet reads again for every row.
  const btRigidBody& a = joint.getRigidBodyA();
  const btRigidBody& b = joint.getRigidBodyB();
  const btSolverBody& sa = m_tmpSolverBodyPool[bodyA];
  const btSolverBody& sb = m_tmpSolverBodyPool[bodyB];
  const Inertia inertiaA = columnsOf(a.getInvInertiaTensorWorld());
  const Inertia inertiaB = columnsOf(b.getInvInertiaTensorWorld());
  const F4 turnA = load(a.getAngularFactor()), turnB = load(b.getAngularFactor());
  const float invMassA = a.getInvMass(), invMassB = b.getInvMass();
  // The speeds the rows start from, with this step's outside forces and torques in them.
  const F4 none{0, 0, 0, 0};
  const F4 linearA =
      load(a.getLinearVelocity()) + (sa.m_originalBody ? load(sa.m_externalForceImpulse) : none);
  const F4 angularA =
      load(a.getAngularVelocity()) + (sa.m_originalBody ? load(sa.m_externalTorqueImpulse) : none);
  const F4 linearB =
      load(b.getLinearVelocity()) + (sb.m_originalBody ? load(sb.m_externalForceImpulse) : none);
  const F4 angularB =
      load(b.getAngularVelocity()) + (sb.m_originalBody ? load(sb.m_externalTorqueImpulse) : none);
  const float breaking = joint.getBreakingImpulseThreshold();
  const float damping = info2.m_damping;

  for (int j = 0; j < numRows; ++j) {
    btSolverConstraint& r = rows[j];
    if (r.m_upperLimit >= breaking) r.m_upperLimit = breaking;
    if (r.m_lowerLimit <= -breaking) r.m_lowerLimit = -breaking;
    r.m_originalContactPoint = &joint;

    const F4 n1 = load(r.m_contactNormal1), t1 = load(r.m_relpos1CrossNormal);
    const F4 n2 = load(r.m_contactNormal2), t2 = load(r.m_relpos2CrossNormal);
    const F4 spinA = times(inertiaA, t1), spinB = times(inertiaB, t2);
    store3(r.m_angularComponentA, spinA * turnA);
    store3(r.m_angularComponentB, spinB * turnB);

    float sum = dot3(n1 * invMassA * n1);
    sum += dot3(spinA * t1);
    sum += dot3(n2 * invMassB * n2);
    sum += dot3(spinB * t2);
    const float inv = std::fabs(sum) > SIMD_EPSILON ? 1.f / sum : 0.f;
    r.m_jacDiagABInv = inv;

    const float speed =
        (dot3(n1 * linearA) + dot3(t1 * angularA)) + (dot3(n2 * linearB) + dot3(t2 * angularB));
    const float velocityError = 0.f - speed * damping;  // no restitution; 0 - x keeps +0
    const float fromError = r.m_rhs * inv;              // getInfo2's positional error
    r.m_rhs = fromError + velocityError * inv;
  }
}

btScalar Solver::solveSingleIteration(int iteration, btCollisionObject** bodies, int numBodies,
                                      btPersistentManifold** manifolds, int numManifolds,
                                      btTypedConstraint** constraints, int numConstraints,
                                      const btContactSolverInfo& info, btIDebugDraw* draw) {
  // Rows in a shuffled order or contacts interleaved with their friction: Bullet's own loop
  // (this world runs neither).
  if (info.m_solverMode &
      (SOLVER_RANDMIZE_ORDER | SOLVER_INTERLEAVE_CONTACT_AND_FRICTION_CONSTRAINTS))
    return btSequentialImpulseConstraintSolver::solveSingleIteration(
        iteration, bodies, numBodies, manifolds, numManifolds, constraints, numConstraints, info,
        draw);
  btScalar worst = 0;  // the largest squared residual, as Bullet keeps it
  auto keep = [&worst](btScalar residual) { worst = btMax(worst, residual * residual); };
  auto pool = [this] { return m_tmpSolverBodyPool.size() ? &m_tmpSolverBodyPool[0] : nullptr; };
  btSolverBody* solverBodies = pool();
  for (int j = 0, n = m_tmpSolverNonContactConstraintPool.size(); j < n; ++j) {
    const btSolverConstraint& c =
        m_tmpSolverNonContactConstraintPool[m_orderNonContactConstraintPool[j]];
    if (iteration < c.m_overrideNumSolverIterations)
      keep(solve<true>(solverBodies[c.m_solverBodyIdA], solverBodies[c.m_solverBodyIdB], c));
  }
  if (iteration >= info.m_numIterations) return worst;

  // Constraints that solve themselves (none of ours does), as Bullet asks them to.
  for (int j = 0; j < numConstraints; ++j) {
    btTypedConstraint& c = *constraints[j];
    if (!c.isEnabled()) continue;
    int a = getOrInitSolverBody(c.getRigidBodyA(), info.m_timeStep);
    int b = getOrInitSolverBody(c.getRigidBodyB(), info.m_timeStep);
    c.solveConstraintObsolete(m_tmpSolverBodyPool[a], m_tmpSolverBodyPool[b], info.m_timeStep);
  }
  solverBodies = pool();  // the fixed body may have been added

  const btConstraintArray& contacts = m_tmpSolverContactConstraintPool;
  for (int j = 0, n = contacts.size(); j < n; ++j) {
    const btSolverConstraint& c = contacts[m_orderTmpConstraintPool[j]];
    keep(solve<false>(solverBodies[c.m_solverBodyIdA], solverBodies[c.m_solverBodyIdB], c));
  }
  // Friction within the friction coefficient times the contact's impulse.
  for (int j = 0, n = m_tmpSolverContactFrictionConstraintPool.size(); j < n; ++j) {
    btSolverConstraint& f =
        m_tmpSolverContactFrictionConstraintPool[m_orderFrictionConstraintPool[j]];
    const btScalar normalImpulse = contacts[f.m_frictionIndex].m_appliedImpulse;
    if (!(normalImpulse > 0)) continue;
    f.m_lowerLimit = -(f.m_friction * normalImpulse);
    f.m_upperLimit = f.m_friction * normalImpulse;
    keep(solve<true>(solverBodies[f.m_solverBodyIdA], solverBodies[f.m_solverBodyIdB], f));
  }
  // Rolling friction, within the same and at most its coefficient.
  for (int j = 0, n = m_tmpSolverContactRollingFrictionConstraintPool.size(); j < n; ++j) {
    btSolverConstraint& f = m_tmpSolverContactRollingFrictionConstraintPool[j];
    const btScalar normalImpulse = contacts[f.m_frictionIndex].m_appliedImpulse;
    if (!(normalImpulse > 0)) continue;
    btScalar most = f.m_friction * normalImpulse;
    if (most > f.m_friction) most = f.m_friction;
    f.m_lowerLimit = -most;
    f.m_upperLimit = most;
    keep(solve<true>(solverBodies[f.m_solverBodyIdA], solverBodies[f.m_solverBodyIdB], f));
  }
  return worst;
}

btScalar Solver::solveGroupCacheFriendlySetup(btCollisionObject** bodies, int numBodies,
                                              btPersistentManifold** manifolds, int numManifolds,
                                              btTypedConstraint** constraints, int numConstraints,
                                              const btContactSolverInfo& info, btIDebugDraw* draw) {
  btScalar r = btSequentialImpulseConstraintSolver::solveGroupCacheFriendlySetup(
      bodies, numBodies, manifolds, numManifolds, constraints, numConstraints, info, draw);
  m_resolveSingleConstraintRowGeneric = &solveRow;
  m_resolveSingleConstraintRowLowerLimit = &solveContactRow;
  return r;
}

}  // namespace motorua::detail
