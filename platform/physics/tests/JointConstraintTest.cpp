// The joint's solver rows against Bullet's six-axis constraint for the same joint and state:
// the same rows for locks and stops, and only rows Bullet's stops would not push with left out.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/physics/detail/JointConstraint.h"

namespace motorua::test {
namespace {

using detail::JointConstraint;

// A low above its high is how an axis is marked free. Both constraints get the pair through
// setLimit, and the row layout built in the test adds nothing for it.
constexpr float kFree[2] = {1, -1};
// Each constraint gets these by its own route: Bullet's through the info2 that rowsOf fills, ours
// through setStep. Their product turns an error into a correcting speed, 50 * 0.2 = 10 per second,
// so a lock 0.01 off asks for 0.1.
constexpr float kFps = 50, kErp = 0.2f;

struct Axis {
  float low, high;
};

struct Case {
  const char* what;
  Axis axes[6];      // 0-2 linear, 3-5 angular (radians)
  float bounce;      // of the angular x stops
  btVector3 turn;    // B's frame turned from A's: about x, then y, then z (radians)
  btVector3 offset;  // B's anchor from A's, in A's joint axes
  btVector3 vA, wA;  // body A's velocities, in A's joint axes (B's are small and fixed)
  bool toWorld;      // B is fixed
  // The rows Bullet writes and ours must omit. The knee case has three linear locks and three
  // limited angles, so Bullet writes 3 + 3 * 2 = 9 rows; with 4 left out, ours must have 5.
  int bulletRowsLeftOut;
};

// Inertia scales with mass, and a mass of 0 makes a static body, which is how a joint to the world
// is set up. There is no motion state to supply a pose, so place() must run before the body is
// used.
btRigidBody::btRigidBodyConstructionInfo bodyInfo(float mass) {
  return {mass, nullptr, nullptr, btVector3(0.4f, 0.7f, 0.5f) * mass};
}
// Takes everything in world space: the test turns velocities out of the joint axes before it calls
// this.
void place(btRigidBody& b, const btTransform& pose, btVector3 v, btVector3 w) {
  b.setCenterOfMassTransform(pose);
  b.updateInertiaTensor();
  b.setLinearVelocity(v);
  b.setAngularVelocity(w);
}

// Rows as the solver lays them out before it asks a constraint for them.
std::vector<btSolverConstraint> rowsOf(btTypedConstraint& c) {
  // The row count has to be known first, because getInfo2 writes straight into rows that must
  // already exist.
  btTypedConstraint::btConstraintInfo1 info1;
  c.getInfo1(&info1);
  std::vector<btSolverConstraint> rows(info1.m_numConstraintRows);
  for (auto& r : rows) {
    // Entries a constraint doesn't write must compare as zero, and bounds start infinite so that a
    // row nobody narrows counts as pushing both ways.
    std::memset(static_cast<void*>(&r), 0, sizeof r);
    r.m_lowerLimit = -SIMD_INFINITY;
    r.m_upperLimit = SIMD_INFINITY;
  }
  // With every axis free there are no rows, and taking the address of rows[0] below would be out
  // of range.
  if (rows.empty()) return rows;
  btTypedConstraint::btConstraintInfo2 info2;
  info2.fps = kFps;
  info2.erp = kErp;
  // The info2 pointers aim at fields of the first row, so the constraint fills the solver rows in
  // place and nothing is copied back.
  info2.m_J1linearAxis = rows[0].m_contactNormal1;
  info2.m_J1angularAxis = rows[0].m_relpos1CrossNormal;
  info2.m_J2linearAxis = rows[0].m_contactNormal2;
  info2.m_J2angularAxis = rows[0].m_relpos2CrossNormal;
  // Counted in scalars, not bytes: adding it to a pointer into one row gives the same field of the
  // next.
  info2.rowskip = sizeof(btSolverConstraint) / sizeof(btScalar);
  // The constraint's error lands in m_rhs, so in these rows m_rhs is the speed the row asks for.
  // The check on left-out rows relies on that.
  info2.m_constraintError = &rows[0].m_rhs;
  rows[0].m_cfm = 0;
  info2.cfm = &rows[0].m_cfm;
  info2.m_lowerLimit = &rows[0].m_lowerLimit;
  info2.m_upperLimit = &rows[0].m_upperLimit;
  info2.m_damping = 1;
  info2.m_numIterations = 8;
  c.getInfo2(&info2);
  return rows;
}

// The row's relative speed and the way its impulse may push (+1 up, -1 down, 0 both).
float rowSpeed(const btSolverConstraint& r, const btRigidBody& a, const btRigidBody& b) {
  // The row's Jacobian times both bodies' velocities, in the same units as m_rhs, so the two can
  // be subtracted.
  return r.m_contactNormal1.dot(a.getLinearVelocity()) +
         r.m_relpos1CrossNormal.dot(a.getAngularVelocity()) +
         r.m_contactNormal2.dot(b.getLinearVelocity()) +
         r.m_relpos2CrossNormal.dot(b.getAngularVelocity());
}
int pushOf(const btSolverConstraint& r) {
  // A stop has one bound at exactly 0 and the other infinite; a lock keeps both infinite and
  // yields 0.
  return r.m_lowerLimit == 0 ? 1 : r.m_upperLimit == 0 ? -1 : 0;
}

// Tolerances are absolute up to a size of 1 and relative above it: an error of 20 may differ by
// 0.004. The error gets ten times the Jacobian's tolerance, as a pose difference of 2e-5 grows to
// 2e-4 through fps times erp.
void expectSame(const btSolverConstraint& mine, const btSolverConstraint& theirs,
                const std::string& what) {
  auto near = [&](const btVector3& x, const btVector3& y, const char* field) {
    for (int i = 0; i < 3; ++i)
      EXPECT_NEAR(x[i], y[i], 2e-5f * std::max(1.0f, std::fabs(y[i]))) << what << " " << field;
  };
  near(mine.m_contactNormal1, theirs.m_contactNormal1, "linear J of A");
  near(mine.m_contactNormal2, theirs.m_contactNormal2, "linear J of B");
  near(mine.m_relpos1CrossNormal, theirs.m_relpos1CrossNormal, "angular J of A");
  near(mine.m_relpos2CrossNormal, theirs.m_relpos2CrossNormal, "angular J of B");
  EXPECT_NEAR(mine.m_rhs, theirs.m_rhs, 2e-4f * std::max(1.0f, std::fabs(theirs.m_rhs)))
      << what << " error";
  // Softness and bounds are set values, not results of the pose's arithmetic, so they must match
  // exactly, infinities included.
  EXPECT_EQ(mine.m_cfm, theirs.m_cfm) << what;
  EXPECT_EQ(mine.m_lowerLimit, theirs.m_lowerLimit) << what;
  EXPECT_EQ(mine.m_upperLimit, theirs.m_upperLimit) << what;
}

// Builds both constraints on the same two bodies for each case, then walks Bullet's rows with a
// cursor into ours. A row of ours must equal its partner; a Bullet row without a partner must be a
// stop that would not push.
TEST(JointConstraint, WritesBulletsRowsForLocksAndStopsThatCanAct) {
  constexpr float L = 0, d = 0.0174533f;  // locked; a degree
  const btVector3 rest(0, 0, 0);
  const Case cases[] = {
      {"wheel axle, a little off and spinning",
       {{L, L}, {L, L}, {L, L}, {kFree[0], kFree[1]}, {L, L}, {L, L}},
       0,
       btVector3(0.9f, 0.01f, -0.02f),
       btVector3(0.003f, -0.002f, 0.004f),
       btVector3(3, 0.2f, -1),
       btVector3(40, 0.5f, -0.3f),
       false,
       0},
      {"fork: angles locked, free to slide along y",
       {{L, L}, {kFree[0], kFree[1]}, {L, L}, {L, L}, {L, L}, {L, L}},
       0,
       btVector3(0.02f, -0.015f, 0.01f),
       btVector3(0.01f, 0.08f, -0.005f),
       btVector3(10, -0.5f, 0.3f),
       btVector3(0.4f, 1.5f, -0.2f),
       false,
       0},
      {"every axis locked, turned well off",
       {{L, L}, {L, L}, {L, L}, {L, L}, {L, L}, {L, L}},
       0,
       btVector3(0.6f, -0.4f, 0.5f),
       btVector3(0.05f, -0.03f, 0.02f),
       btVector3(-2, 1, 0.5f),
       btVector3(-1, 2, 0.7f),
       false,
       0},
      {"locked away from zero",
       {{0.1f, 0.1f}, {L, L}, {-0.05f, -0.05f}, {0.3f, 0.3f}, {L, L}, {-0.2f, -0.2f}},
       0,
       btVector3(0.25f, 0.02f, -0.1f),
       btVector3(0.08f, 0.01f, -0.06f),
       btVector3(0.5f, 0, 0),
       btVector3(0, 0.3f, 0),
       false,
       0},
      {"knee past its high stop",
       {{L, L}, {L, L}, {L, L}, {-120 * d, 0}, {-5 * d, 5 * d}, {-5 * d, 5 * d}},
       0,
       btVector3(-0.1f, 0.02f, -0.09f),
       btVector3(0.002f, 0, 0),
       btVector3(1, 0, 0),
       btVector3(-3, 0.2f, 0.1f),
       false,
       4},
      {"shoulder well inside its stops, at rest",
       {{L, L}, {L, L}, {L, L}, {-60 * d, 60 * d}, {-60 * d, 60 * d}, {-60 * d, 60 * d}},
       0,
       btVector3(0.2f, -0.3f, 0.1f),
       btVector3(0, 0, 0),
       rest,
       rest,
       false,
       6},
      {"shoulder inside its stops, swinging hard at one",
       {{L, L}, {L, L}, {L, L}, {-60 * d, 60 * d}, {-60 * d, 60 * d}, {-60 * d, 60 * d}},
       0,
       btVector3(-0.9f, 0.1f, 0),
       btVector3(0, 0, 0),
       rest,
       btVector3(12, 0, 0),
       false,
       5},
      {"elbow into its stop with a bounce",
       {{L, L}, {L, L}, {L, L}, {-5 * d, 5 * d}, {-5 * d, 5 * d}, {-80 * d, 80 * d}},
       0.5f,
       btVector3(-0.12f, 0, 0.3f),
       btVector3(0, 0, 0),
       rest,
       btVector3(6, 0, 0.4f),
       false,
       4},
      {"turned past half a circle: the nearer stop holds",
       {{L, L}, {L, L}, {L, L}, {-100 * d, 30 * d}, {L, L}, {L, L}},
       0,
       btVector3(-170 * d, 0.01f, 0),
       btVector3(0, 0, 0),
       rest,
       rest,
       false,
       1},
      {"to the world, turned out of two locks",
       {{L, L}, {L, L}, {L, L}, {kFree[0], kFree[1]}, {L, L}, {L, L}},
       0,
       btVector3(0.3f, 0.05f, -0.04f),
       btVector3(0.02f, -0.01f, 0.03f),
       btVector3(0, -1, 0),
       btVector3(2, 0, 1),
       true,
       0},
      {"slides past a linear stop",
       {{L, L}, {-0.05f, 0.05f}, {L, L}, {L, L}, {L, L}, {L, L}},
       0,
       btVector3(0.01f, 0, 0),
       btVector3(0.001f, 0.07f, 0),
       btVector3(0, 0.3f, 0),
       rest,
       false,
       1},
      {"every axis free",
       {{kFree[0], kFree[1]},
        {kFree[0], kFree[1]},
        {kFree[0], kFree[1]},
        {kFree[0], kFree[1]},
        {kFree[0], kFree[1]},
        {kFree[0], kFree[1]}},
       0,
       btVector3(0.3f, 0.2f, 0.1f),
       btVector3(0.5f, 0, 0),
       rest,
       rest,
       false,
       0},
  };
  for (const Case& c : cases) {
    // A at an odd pose; the joint's frames off both centres of mass.
    btTransform poseA(btQuaternion(btVector3(0.3f, 1, -0.2f).normalized(), 0.7f),
                      btVector3(1, 2, 3));
    btTransform frameA(btQuaternion(btVector3(1, 0.5f, 0).normalized(), 0.4f),
                       btVector3(0.2f, -0.3f, 0.5f));
    btTransform frameB(btQuaternion(btVector3(0, 1, 1).normalized(), -0.3f),
                       btVector3(-0.4f, 0.1f, 0.2f));
    // B's frame is A's moved by the case's offset and turned by its turn, both in A's frame.
    btQuaternion turn;
    // The arguments run z, y, x, while the resulting rotation applies x first, as Case::turn
    // describes.
    turn.setEulerZYX(c.turn.z(), c.turn.y(), c.turn.x());
    btTransform jointA = poseA * frameA;
    // The offset is a point in A's joint axes, so transforming it by jointA gives B's anchor in
    // the world.
    btTransform jointB(jointA.getRotation() * turn, jointA * c.offset);
    const btMatrix3x3& axes = jointA.getBasis();
    btRigidBody a(bodyInfo(3)), b(bodyInfo(c.toWorld ? 0 : 8));
    place(a, poseA, axes * c.vA, axes * c.wA);
    // B's pose is solved backwards: pose * frameB must equal jointB, hence jointB times the
    // inverse of frameB.
    place(b, jointB * frameB.inverse(),
          c.toWorld ? btVector3(0, 0, 0) : btVector3(0.1f, -0.05f, 0.02f), btVector3(0, 0, 0));
    btGeneric6DofSpring2Constraint bullet(a, b, frameA, frameB, RO_XYZ);
    JointConstraint mine(a, b, frameA, frameB);
    mine.setStep(kFps, kErp);
    // Bullet's rows: angular axes first, then linear; one per lock, low and high per limit.
    std::vector<std::pair<int, int>> layout;
    // This order must be Bullet's row order, since layout[t] is later taken to describe Bullet's
    // row t.
    for (int i : {3, 4, 5, 0, 1, 2}) {
      const Axis& x = c.axes[i];
      bullet.setLimit(i, x.low, x.high);
      mine.setLimit(i, x.low, x.high);
      if (x.low == x.high) layout.emplace_back(i, 0);
      // Low side first, then high. The linear stop case gives five locks and the pair (1, -1), (1,
      // 1): seven Bullet rows, of which ours keeps six.
      if (x.low < x.high) layout.emplace_back(i, -1), layout.emplace_back(i, 1);
    }
    // Index 3 is the angular x axis, the one Case::bounce is for.
    bullet.setBounce(3, c.bounce);
    mine.setBounce(3, c.bounce);

    std::vector<btSolverConstraint> theirs = rowsOf(bullet), ours = rowsOf(mine);
    // Must stop the test on a mismatch, because the loop below indexes layout by Bullet's row
    // number.
    ASSERT_EQ(theirs.size(), layout.size()) << c.what;
    ASSERT_EQ(ours.size() + c.bulletRowsLeftOut, theirs.size()) << c.what;
    // Ours come in Bullet's order, less the rows of stops that would not push.
    size_t k = 0;
    for (size_t t = 0; t < theirs.size(); ++t) {
      std::string row = std::string(c.what) + ", row " + std::to_string(t);
      // The cursor moves only on a match of axis and side, so a row of ours that is out of order
      // is never passed.
      if (k < ours.size() && mine.rowAxis(int(k)) == layout[t].first &&
          mine.rowSide(int(k)) == layout[t].second) {
        expectSame(ours[k++], theirs[t], row);
        continue;
      }
      const btSolverConstraint& r = theirs[t];
      int push = pushOf(r);
      EXPECT_NE(push, 0) << row << ": a lock left out";
      // The impulse has the sign of wanted minus actual speed; if that opposes the row's push, it
      // would be clamped to nothing. For the hard swing, the high stop is 0.147 rad away and
      // allows about 1.5 rad/s against 12: -1 * (1.5 - 12) is positive, so that row must be kept.
      EXPECT_LE(push * (r.m_rhs - rowSpeed(r, a, b)), 0) << row << ": a stop that pushes left out";
    }
    // A cursor short of the end means some row of ours matched no Bullet row in sequence.
    EXPECT_EQ(k, ours.size()) << c.what << ": rows out of Bullet's order";
  }
}

}  // namespace
}  // namespace motorua::test
