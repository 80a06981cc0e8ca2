// A joint's solver rows: points held along the joint's axes, angles held or stopped about them.
// The rows are those Bullet's six-axis constraint writes for the same joint (the same axes,
// errors and one-sided stops, x-y-z Euler angles of A relative to B), worked out only for the
// axes that need them.

#include "platform/physics/detail/JointConstraint.h"

#include <cmath>

namespace motorua::detail {

namespace {

// An angle off its lock by more than this counts as out of it (radians), for the linear rows
// of a joint to a fixed body below.
constexpr btScalar kAngleSlack = 1e-3f;

bool isFree(btScalar low, btScalar high) {
  return low > high;
}

// atan2 and asin, by their series near 0 where held joints spend their time (to float precision
// for |t| <= 0.1), by the library elsewhere.
btScalar smallAtan2(btScalar y, btScalar x) {
  if (!(x > 0 && std::fabs(y) <= 0.1f * x)) return btAtan2(y, x);
  btScalar t = y / x, t2 = t * t;
  return t * (1 + t2 * (-1 / btScalar(3) + t2 * (1 / btScalar(5) - t2 / 7)));
}
btScalar smallAsin(btScalar s) {
  if (!(std::fabs(s) <= 0.1f)) return btAsin(s);
  btScalar s2 = s * s;
  return s * (1 + s2 * (1 / btScalar(6) + s2 * (3 / btScalar(40) + s2 * (5 / btScalar(112)))));
}

}  // namespace

JointConstraint::JointConstraint(btRigidBody& a, btRigidBody& b, const btTransform& frameA,
                                 const btTransform& frameB)
    // A type of its own: Bullet's debug drawing casts the types it knows to their classes.
    : btTypedConstraint(MAX_CONSTRAINT_TYPE, a, b), frameA_(frameA), frameB_(frameB) {}

void JointConstraint::setFrames(const btTransform& frameA, const btTransform& frameB) {
  frameA_ = frameA;
  frameB_ = frameB;
}

void JointConstraint::setParam(int num, btScalar value, int axis) {
  for (int i = 0; i < 6; ++i) {
    if (axis >= 0 && i != axis) continue;
    Axis& a = axes_[i];
    if (num == BT_CONSTRAINT_STOP_ERP || num == BT_CONSTRAINT_ERP) {
      a.erp = value;
      a.ownErp = true;
    } else if (num == BT_CONSTRAINT_STOP_CFM || num == BT_CONSTRAINT_CFM) {
      a.cfm = value;
      a.ownCfm = true;
    }
  }
}

btScalar JointConstraint::getParam(int num, int axis) const {
  const Axis& a = axes_[axis >= 0 && axis < 6 ? axis : 0];
  if (num == BT_CONSTRAINT_STOP_ERP || num == BT_CONSTRAINT_ERP) return a.ownErp ? a.erp : 0;
  if (num == BT_CONSTRAINT_STOP_CFM || num == BT_CONSTRAINT_CFM) return a.ownCfm ? a.cfm : 0;
  return 0;
}

btScalar JointConstraint::target(const Row& r, btScalar fps, btScalar erp) const {
  const Axis& a = axes_[r.axis];
  if (a.ownErp) erp = a.erp;
  // An angle is of A relative to B while the row's speed is A's less B's: the signs of the
  // angular rows are turned.
  btScalar sign = r.axis >= 3 ? -1 : 1;
  btScalar e = fps * erp * r.error * sign;
  if (r.side == 0) return e;
  // The way the stop pushes: up for an angular low stop and a linear high one.
  btScalar push = r.side < 0 ? -sign : sign;
  if (push * (e - r.velocity * erp) > 0) {
    btScalar bounce = -a.bounce * r.velocity;
    if (push * (bounce - e) > 0) e = bounce;
  }
  return e;
}

void JointConstraint::addRows(int i, btScalar value, const Row& shape, btScalar rowVelocity) {
  const Axis& a = axes_[i];
  Row r = shape;
  r.axis = static_cast<signed char>(i);
  if (a.low == a.high) {
    r.side = 0;
    r.error = value - a.low;
    rows_[count_++] = r;
    return;
  }
  btScalar sign = i >= 3 ? -1 : 1;
  for (int side : {-1, 1}) {
    r.side = static_cast<signed char>(side);
    r.error = value - (side < 0 ? a.low : a.high);
    btScalar e = target(r, fps_, erp_);
    btScalar push = side < 0 ? -sign : sign;
    // At or past the stop, or closing on it at least half as fast as the stop allows.
    if (push * e >= 0 || push * (e - 2 * rowVelocity) > 0) rows_[count_++] = r;
  }
}

void JointConstraint::getInfo1(btConstraintInfo1* info) {
  const btTransform& ta = m_rbA.getCenterOfMassTransform();
  const btTransform& tb = m_rbB.getCenterOfMassTransform();
  const btTransform wa = ta * frameA_;
  const btMatrix3x3& A = wa.getBasis();
  // Of B's frame only the axes the angles need.
  auto bAxis = [&](int i) { return tb.getBasis() * frameB_.getBasis().getColumn(i); };
  const btScalar invA = m_rbA.getInvMass(), invB = m_rbB.getInvMass();
  const bool fixedBody = invA < SIMD_EPSILON || invB < SIMD_EPSILON;
  count_ = 0;

  // Angular rows, about the axes of the x-y-z angles (x on B, z on A, y normal to both).
  bool angOut[3] = {false, false, false};  // out of its lock or stops, for a fixed body
  bool anyAngular = false;
  for (int i = 3; i < 6; ++i) anyAngular |= !isFree(axes_[i].low, axes_[i].high);
  if (anyAngular) {
    const btVector3 bx = bAxis(0), az = A.getColumn(2);
    const btVector3 ny = az.cross(bx);
    // The angles are read from entries of the relative rotation A^T B; where A's z meets B's x
    // at a right angle (gimbal lock) x takes all of the turn about the common axis.
    const btScalar r20 = az.dot(bx);
    const bool locked = !(r20 < 1 && r20 > -1);
    const btVector3 w = m_rbA.getAngularVelocity() - m_rbB.getAngularVelocity();
    for (int k = 0; k < 3; ++k) {
      const Axis& a = axes_[3 + k];
      if (isFree(a.low, a.high)) continue;
      btScalar angle;
      btVector3 dir;
      if (k == 0) {
        const btVector3 by = bAxis(1);
        btScalar x = locked ? btAtan2(A.getColumn(0).dot(by), A.getColumn(1).dot(by)) : 0;
        angle = !locked ? smallAtan2(-az.dot(by), az.dot(bAxis(2))) : r20 < 1 ? -x : x;
        dir = ny.cross(az);
      } else if (k == 1) {
        angle = !locked ? smallAsin(r20) : r20 < 1 ? -SIMD_HALF_PI : SIMD_HALF_PI;
        dir = ny;
      } else {
        angle = !locked ? smallAtan2(-A.getColumn(1).dot(bx), A.getColumn(0).dot(bx)) : 0;
        dir = bx.cross(ny);
      }
      if (a.low < a.high) angle = btAdjustAngleToLimits(angle, a.low, a.high);
      Row shape;
      shape.dir = dir.safeNormalize();
      shape.velocity = w.dot(shape.dir);
      addRows(3 + k, angle, shape, shape.velocity);
      if (fixedBody)
        angOut[k] = a.low == a.high ? std::fabs(angle - a.low) > kAngleSlack
                                    : angle - a.low < -kAngleSlack || angle - a.high > kAngleSlack;
    }
  }

  // Linear rows, along A's axes at the anchors.
  const btScalar factA = invA + invB > 0 ? invB / (invA + invB) : btScalar(0.5);
  const btVector3 relA = wa.getOrigin() - ta.getOrigin();
  const btVector3 anchorB = tb * frameB_.getOrigin();
  const btVector3 relB = anchorB - tb.getOrigin();
  const btVector3 offset = anchorB - wa.getOrigin();
  for (int i = 0; i < 3; ++i) {
    const Axis& a = axes_[i];
    if (isFree(a.low, a.high)) continue;
    Row shape;
    shape.dir = A.getColumn(i);
    shape.angA = relA.cross(shape.dir);
    shape.angB = relB.cross(shape.dir);
    // Held to a fixed body while turned out of both other angles' locks or stops, the
    // moving body takes the turn only in proportion to its share of the mass.
    if (fixedBody && angOut[(i + 1) % 3] && angOut[(i + 2) % 3]) {
      shape.angA *= factA;
      shape.angB *= 1 - factA;
    }
    btScalar rowVelocity = 0;
    if (a.low < a.high) {
      shape.velocity = shape.dir.dot(m_rbA.getLinearVelocity() - m_rbB.getLinearVelocity());
      rowVelocity = shape.velocity + shape.angA.dot(m_rbA.getAngularVelocity()) -
                    shape.angB.dot(m_rbB.getAngularVelocity());
    }
    addRows(i, shape.dir.dot(offset), shape, rowVelocity);
  }
  info->m_numConstraintRows = count_;
  info->nub = 0;
}

void JointConstraint::getInfo2(btConstraintInfo2* info) {
  const btScalar cfm = info->cfm[0];
  for (int k = 0; k < count_; ++k) {
    const Row& r = rows_[k];
    const Axis& a = axes_[r.axis];
    const int s = k * info->rowskip;
    auto put = [s](btScalar* to, const btVector3& v, btScalar sign) {
      to[s] = sign * v.x();
      to[s + 1] = sign * v.y();
      to[s + 2] = sign * v.z();
    };
    if (r.axis >= 3) {
      put(info->m_J1angularAxis, r.dir, 1);
      put(info->m_J2angularAxis, r.dir, -1);
    } else {
      put(info->m_J1linearAxis, r.dir, 1);
      put(info->m_J2linearAxis, r.dir, -1);
      put(info->m_J1angularAxis, r.angA, 1);
      put(info->m_J2angularAxis, r.angB, -1);
    }
    info->m_constraintError[s] = target(r, info->fps, info->erp);
    if (r.side == 0) {
      info->m_lowerLimit[s] = -SIMD_INFINITY;
      info->m_upperLimit[s] = SIMD_INFINITY;
    } else {
      btScalar push = (r.side < 0) == (r.axis >= 3) ? 1 : -1;
      info->m_lowerLimit[s] = push > 0 ? 0 : -SIMD_INFINITY;
      info->m_upperLimit[s] = push > 0 ? SIMD_INFINITY : 0;
    }
    info->cfm[s] = a.ownCfm ? a.cfm : cfm;
  }
}

}  // namespace motorua::detail
