#pragma once
// Internal to platform/physics: the solver rows of a configurable joint.

#include <btBulletDynamicsCommon.h>

#include <array>

namespace motorua::detail {

/// A joint between two bodies that writes rows for the axes it holds and nothing else. Axes 0-2
/// slide along x, y, z of the joint's frame on body A; 3-5 turn about the joint's x, y, z, read as
/// the x, y, z Euler angles of A's frame relative to B's (y within +-90 degrees). Per axis:
/// - free (low > high): no row;
/// - locked (low == high): one row, pulled back a share `erp` of its error per step;
/// - limited (low < high): a one-sided row per stop, while that stop can act in this step: the
///   joint is at or past it, or closes on it at least half as fast as the stop lets it (a stop
///   lets a joint close a share `erp` of the gap per step; a bounce sends it back off the stop
///   with that share of its speed).
/// Error reduction and softness are the solver's (`erp` and the global cfm) unless an axis has
/// its own (`setParam`). Angular rows come first, then linear ones, each in axis order.
class JointConstraint : public btTypedConstraint {
 public:
  /// Frames in the bodies' centre-of-mass frames.
  JointConstraint(btRigidBody& a, btRigidBody& b, const btTransform& frameA,
                  const btTransform& frameB);

  void setFrames(const btTransform& frameA, const btTransform& frameB);
  const btTransform& frameA() const { return frameA_; }
  const btTransform& frameB() const { return frameB_; }
  /// Metres for axes 0-2, radians for 3-5. Set at every step, so kept inline.
  void setLimit(int axis, btScalar low, btScalar high) {
    if (axis < 0 || axis >= 6) return;
    axes_[axis].low = low;
    axes_[axis].high = high;
  }
  /// 0 ... 1, used by limited axes.
  void setBounce(int axis, btScalar bounce) {
    if (axis >= 0 && axis < 6) axes_[axis].bounce = bounce;
  }
  /// The solver's steps per second and error reduction, by which getInfo1 judges whether a stop
  /// can act (the rows themselves take the solver's own).
  void setStep(btScalar fps, btScalar erp) {
    fps_ = fps;
    erp_ = erp;
  }

  void getInfo1(btConstraintInfo1* info) override;
  void getInfo2(btConstraintInfo2* info) override;
  /// BT_CONSTRAINT_STOP_ERP or BT_CONSTRAINT_STOP_CFM (a joint without motors reads
  /// BT_CONSTRAINT_ERP and BT_CONSTRAINT_CFM as the same) for axis 0-5, or every axis with -1.
  void setParam(int num, btScalar value, int axis = -1) override;
  /// The axis's own value, or 0 while it uses the solver's.
  btScalar getParam(int num, int axis = -1) const override;

  /// Rows worked out by the last getInfo1: the axis and which side of it (0 a lock, -1 the low
  /// stop, +1 the high stop).
  int rowCount() const { return count_; }
  int rowAxis(int row) const { return rows_[row].axis; }
  int rowSide(int row) const { return rows_[row].side; }

 private:
  struct Axis {
    btScalar low = 1, high = -1, bounce = 0;
    btScalar erp = 0, cfm = 0;
    bool ownErp = false, ownCfm = false;
  };
  struct Row {
    btVector3 dir;          // the axis in world space
    btVector3 angA, angB;   // a linear row's angular parts, on A and on B
    btScalar error = 0;     // offset from the lock or stop: metres or radians
    btScalar velocity = 0;  // the bodies' relative speed along the axis, for a bounce
    signed char axis = 0;
    signed char side = 0;
  };
  /// The speed the row asks for along its axis (Bullet's convention: the constraint error).
  btScalar target(const Row& r, btScalar fps, btScalar erp) const;
  /// Adds the rows of axis i at `value` (offset or angle) along world direction `dir`.
  /// `velocity`: the bodies' relative speed along it (centres only for a linear axis, as Bullet's
  /// bounce takes it); `rowVelocity`: the row's own, angular parts included.
  void addRows(int i, btScalar value, const Row& shape, btScalar rowVelocity);

  std::array<Axis, 6> axes_;
  btTransform frameA_, frameB_;
  btScalar fps_ = 50, erp_ = 0.2f;
  std::array<Row, 12> rows_;
  int count_ = 0;
};

}  // namespace motorua::detail
