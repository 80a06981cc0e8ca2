// Configurable joints: our own constraint rows for locks and hard angular limits, and our own
// implicit springs for soft linear limits and the position and rotation drives.

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/physics/detail/PhysicsImpl.h"

namespace motorua::detail {

namespace {

btMatrix3x3 plus(const btMatrix3x3& a, const btMatrix3x3& b) {
  return btMatrix3x3(a[0] + b[0], a[1] + b[1], a[2] + b[2]);
}
// The inverse mass a body shows to an impulse along n at r from its centre of mass.
btScalar pointInverseMass(const btRigidBody& b, const btVector3& r, const btVector3& n) {
  btVector3 rn = r.cross(n);
  return b.getInvMass() * n.length2() + rn.dot(b.getInvInertiaTensorWorld() * rn);
}
// Turns a unit quaternion into axis times angle in radians. q and -q are the same turn, so w is
// made non-negative first and the angle stays within pi, the short way round. A quarter turn about
// z, (0, 0, 0.707, 0.707), gives (0, 0, 1.571).
btVector3 rotationVector(btQuaternion q) {
  if (q.w() < 0) q = -q;
  btVector3 v(q.x(), q.y(), q.z());
  btScalar s = v.length();
  if (s < 1e-7f) return v * 2;
  return v * (2 * std::atan2(s, q.w()) / s);
}
// Builds a right-handed basis with the joint's axes as its columns. A zero or non-finite axis
// falls back to (1, 0, 0), and the secondary axis loses its part along x.
btMatrix3x3 jointBasis(Vec3 axis, Vec3 secondary) {
  btVector3 x = bt(axis);
  if (!(x.length2() > 1e-10f) || !std::isfinite(x.length2())) x = btVector3(1, 0, 0);
  x.normalize();
  btVector3 y = bt(secondary);
  if (!std::isfinite(y.length2())) y = btVector3(0, 1, 0);
  y -= x * x.dot(y);
  // The secondary axis was zero or parallel to x, so one that cannot be parallel is picked. With
  // both axes (0, 1, 0), y becomes (0, 0, 1) and z (1, 0, 0).
  if (y.length2() < 1e-10f) {
    y = std::fabs(x.y()) < 0.9f ? btVector3(0, 1, 0) : btVector3(0, 0, 1);
    y -= x * x.dot(y);
  }
  y.normalize();
  btVector3 z = x.cross(y);
  return btMatrix3x3(x.x(), y.x(), z.x(), x.y(), y.y(), z.y(), x.z(), y.z(), z.z());
}
Vec3 unscale(Vec3 v, Vec3 s) {
  auto safe = [](float a, float b) { return b != 0 ? a / b : 0.0f; };
  return {safe(v.x, s.x), safe(v.y, s.y), safe(v.z, s.z)};
}
// Caps a spring (k) and damper (c) acting through inverse effective mass kn so that one
// explicit step stays stable: k kn dt^2 <= 1 and c kn dt <= 1, as Bullet limits its springs.
void stableGains(btScalar& k, btScalar& c, btScalar kn, btScalar dt) {
  // Without a positive kn there is no finite cap, so the gains stay as they are. For kn = 0.5 and
  // dt = 0.02, k is held to 5000 and c to 100.
  if (!(kn > 0)) return;
  k = std::min(k, 1 / (kn * dt * dt));
  c = std::min(c, 1 / (kn * dt));
}
bool driveActive(const JointDrive& d) {
  return d.positionSpring > 0 || d.positionDamper > 0;
}
}  // namespace

// Creates the Bullet constraint once the bodies it needs have their data. The early returns for
// missing data leave needsBuild set, while a joint to its own body clears it, as trying again
// would not help.
void PhysicsImpl::buildJoint(JointData& j) {
  ConfigurableJoint& joint = *j.owner;
  Rigidbody* rbA = joint.gameObject().getComponent<Rigidbody>();
  if (!rbA || !rbA->data_) return;
  Rigidbody* cb = joint.connectedBody_.get();
  BodyData* a = rbA->data_;
  BodyData* b = nullptr;
  if (cb) {
    if (!cb->data_) return;
    b = cb->data_;
    if (b == a) {
      warn("the joint on '" + joint.gameObject().path() + "' is connected to its own body");
      j.needsBuild = false;
      return;
    }
  } else if (j.hadConnected) {
    return;  // its connected body is gone: the joint waits for a new one
  }
  if (a->shapeDirty) rebuildBody(*a);
  if (b && b->shapeDirty) rebuildBody(*b);
  j.a = a;
  j.b = b;
  j.hadConnected = cb != nullptr;
  captureJoint(j, false);
  // Captured frames are relative to the object's origin, but Bullet's body transform sits at the
  // centre of mass: an anchor at (0, 1, 0) with com (0, 0.25, 0) becomes (0, 0.75, 0). Without a
  // connected body frameB is already in world space.
  btTransform fa(j.frameA.getBasis(), j.frameA.getOrigin() - a->com);
  btTransform fb = b ? btTransform(j.frameB.getBasis(), j.frameB.getOrigin() - b->com) : j.frameB;
  j.constraint = std::make_unique<JointConstraint>(*a->body, b ? *b->body : anchor, fa, fb);
  j.comVersionA = a->comVersion;
  j.comVersionB = b ? b->comVersion : 0;
  applyJointLimits(j);
  dyn.addConstraint(j.constraint.get(), !joint.enableCollision);
  j.needsBuild = false;
}

// Records both joint frames and the reference rotation from the current poses. With keepAnchors
// the stored connected anchor is used as it is; otherwise, if auto-configured, it is worked out to
// meet this body's anchor.
void PhysicsImpl::captureJoint(JointData& j, bool keepAnchors) {
  ConfigurableJoint& joint = *j.owner;
  if (!j.a) return;
  btTransform A = objectPose(*j.a);
  btTransform B = j.b ? objectPose(*j.b) : btTransform::getIdentity();
  Vec3 sA = joint.transform().lossyScale();
  Vec3 sB = j.b ? j.b->owner->transform().lossyScale() : Vec3::one();
  j.frameA =
      btTransform(jointBasis(joint.axis_, joint.secondaryAxis_), bt(scale(sA, joint.anchor_)));
  btTransform W = A * j.frameA;
  // With this body unrotated and unscaled at (0, 2, 0) and its anchor at (0, -1, 0), the joint is
  // at (0, 1, 0). A connected body at the origin scaled by 2 in y stores (0, 0.5, 0), which the
  // scale below brings back to (0, 1, 0).
  if (!keepAnchors && joint.autoConfigureConnectedAnchor_)
    joint.connectedAnchor_ = unscale(vec(B.invXform(W.getOrigin())), sB);
  // B's frame takes the same world axes as A's, so the joint's angles start at zero and angular
  // limits count from the captured pose.
  j.frameB =
      btTransform(B.getBasis().transpose() * W.getBasis(), bt(scale(sB, joint.connectedAnchor_)));
  j.refRel = B.getRotation().inverse() * A.getRotation();
  if (j.constraint) {
    btTransform fa(j.frameA.getBasis(), j.frameA.getOrigin() - j.a->com);
    btTransform fb =
        j.b ? btTransform(j.frameB.getBasis(), j.frameB.getOrigin() - j.b->com) : j.frameB;
    j.constraint->setFrames(fa, fb);
    j.comVersionA = j.a->comVersion;
    j.comVersionB = j.b ? j.b->comVersion : 0;
  }
}

void PhysicsImpl::refreshJointFrames(JointData& j) {
  ConfigurableJoint& joint = *j.owner;
  Rigidbody* cb = joint.connectedBody_.get();
  // hadConnected stays set, so buildJoint waits for a new body instead of tying the joint to the
  // world.
  if (j.hadConnected && !cb) {  // the connected body was destroyed
    dyn.removeConstraint(j.constraint.get());
    j.constraint.reset();
    j.a = j.b = nullptr;
    j.needsBuild = true;
    return;
  }
  unsigned vb = j.b ? j.b->comVersion : 0;
  if (j.a->comVersion == j.comVersionA && vb == j.comVersionB) return;
  btTransform fa(j.frameA.getBasis(), j.frameA.getOrigin() - j.a->com);
  btTransform fb =
      j.b ? btTransform(j.frameB.getBasis(), j.frameB.getOrigin() - j.b->com) : j.frameB;
  j.constraint->setFrames(fa, fb);
  j.comVersionA = j.a->comVersion;
  j.comVersionB = vb;
}

void PhysicsImpl::applyJointLimits(JointData& j) {
  ConfigurableJoint& joint = *j.owner;
  JointConstraint& c = *j.constraint;
  c.setStep(btScalar(1 / world.fixedDeltaTime()), dyn.getSolverInfo().m_erp);
  const ConfigurableJointMotion lin[3] = {joint.xMotion, joint.yMotion, joint.zMotion};
  for (int i = 0; i < 3; ++i) {
    switch (lin[i]) {
      case ConfigurableJointMotion::Locked:
        c.setLimit(i, 0, 0);
        break;
      case ConfigurableJointMotion::Limited:
        // The linear limit is ours (Bullet's stops short of it): free here.
        c.setLimit(i, 1, -1);
        break;
      case ConfigurableJointMotion::Free:
        // A low above the high marks the axis as free for JointConstraint, which then writes no
        // rows for it.
        c.setLimit(i, 1, -1);
        break;
    }
    c.setBounce(i, joint.linearLimit.bounciness);
  }
  const ConfigurableJointMotion ang[3] = {joint.angularXMotion, joint.angularYMotion,
                                          joint.angularZMotion};
  const float lo[3] = {joint.lowAngularXLimit.limit, -std::fabs(joint.angularYLimit.limit),
                       -std::fabs(joint.angularZLimit.limit)};
  const float hi[3] = {joint.highAngularXLimit.limit, std::fabs(joint.angularYLimit.limit),
                       std::fabs(joint.angularZLimit.limit)};
  for (int i = 0; i < 3; ++i) {
    switch (ang[i]) {
      case ConfigurableJointMotion::Locked:
        c.setLimit(3 + i, 0, 0);
        break;
      case ConfigurableJointMotion::Limited:
        // Swapped limits are put in order, since a low above the high would read as free: low 30
        // and high -20 become -20 to 30 degrees. Equal limits act as a lock.
        c.setLimit(3 + i, std::min(lo[i], hi[i]) * kDegToRad, std::max(lo[i], hi[i]) * kDegToRad);
        break;
      case ConfigurableJointMotion::Free:
        c.setLimit(3 + i, 1, -1);
        break;
    }
  }
  c.setBounce(3, joint.highAngularXLimit.bounciness);
}

// Works in two passes: with hardLimits false it refreshes the limits and applies drives and soft
// limits, with it true it only caps the anchors' speed at a hard linear limit. Both act through
// equal and opposite impulses on the two bodies.
void PhysicsImpl::applyJointDrives(JointData& j, float dt, bool hardLimits) {
  ConfigurableJoint& joint = *j.owner;
  if (!joint.isActiveAndEnabled()) return;
  if (!hardLimits) applyJointLimits(j);
  btRigidBody& A = *j.a->body;
  btRigidBody& B = j.b ? *j.b->body : anchor;
  if (A.getInvMass() == 0 && B.getInvMass() == 0) return;

  // Linear drives and the soft linear limit, at the anchors.
  const ConfigurableJointMotion lin[3] = {joint.xMotion, joint.yMotion, joint.zMotion};
  const JointDrive* drives[3] = {&joint.xDrive, &joint.yDrive, &joint.zDrive};
  bool anyDrive = false, anyLimited = false;
  for (int i = 0; i < 3; ++i) {
    if (lin[i] != ConfigurableJointMotion::Locked && driveActive(*drives[i])) anyDrive = true;
    if (lin[i] == ConfigurableJointMotion::Limited) anyLimited = true;
  }
  bool softLimit = anyLimited && joint.linearLimitSpring.spring > 0;
  bool hardLimit = anyLimited && !softLimit;
  // Springs run before this step's forces are integrated, hard limits after.
  if (hardLimits) {
    anyDrive = softLimit = false;
    if (!hardLimit) return;
  } else {
    hardLimit = false;
  }
  bool slerp = joint.rotationDriveMode == RotationDriveMode::Slerp;
  const JointDrive& twist = slerp ? joint.slerpDrive : joint.angularXDrive;
  const JointDrive& swing = slerp ? joint.slerpDrive : joint.angularYZDrive;
  bool rotationDrive = !hardLimits && (driveActive(twist) || driveActive(swing));
  // Most joints (a wheel's axle) have nothing of ours to do: no frames worked out for them.
  if (!anyDrive && !softLimit && !hardLimit && !rotationDrive) return;
  if (anyDrive || softLimit || hardLimit) {
    btTransform fa(j.frameA.getBasis(), j.frameA.getOrigin() - j.a->com);
    btTransform fb =
        j.b ? btTransform(j.frameB.getBasis(), j.frameB.getOrigin() - j.b->com) : j.frameB;
    btTransform WA = A.getWorldTransform() * fa;
    btTransform WB = B.getWorldTransform() * fb;
    btVector3 rA = WA.getOrigin() - A.getCenterOfMassPosition();
    btVector3 rB = WB.getOrigin() - B.getCenterOfMassPosition();
    // Inverse effective mass of the two anchors along n.
    auto inverseMass = [&](const btVector3& n) {
      return pointInverseMass(A, rA, n) + pointInverseMass(B, rB, n);
    };
    auto relVel = [&] { return A.getVelocityInLocalPoint(rA) - B.getVelocityInLocalPoint(rB); };
    const btMatrix3x3& axes = WB.getBasis();
    if (anyDrive) {
      btVector3 e = WA.getOrigin() - WB.getOrigin() - axes * bt(joint.targetPosition);
      btVector3 v = relVel() - axes * bt(joint.targetVelocity);
      btVector3 J(0, 0, 0);
      for (int i = 0; i < 3; ++i) {
        if (lin[i] == ConfigurableJointMotion::Locked || !driveActive(*drives[i])) continue;
        btVector3 n = axes.getColumn(i);
        btScalar kn = inverseMass(n);
        btScalar k = drives[i]->positionSpring, c = drives[i]->positionDamper;
        // kn is an inverse mass, so dividing by it scales the gains by the mass moved: 100 becomes
        // 200 at kn = 0.5. It comes before stableGains so that the cap holds for the final gains.
        if (drives[i]->useAcceleration && kn > 0) k /= kn, c /= kn;
        stableGains(k, c, kn, dt);
        btScalar limit = drives[i]->maximumForce * dt;
        // With k = 100, c = 10, an error of 0.2, a speed of 0.5 and dt = 0.02 the impulse is -0.5;
        // a maximumForce of 10 caps it at -0.2.
        J += n * std::clamp(-dt * (k * e.dot(n) + c * v.dot(n)), -limit, limit);
      }
      A.applyImpulse(J, rA);
      B.applyImpulse(-J, rB);
      if (J.length2() > 0) A.activate(), B.activate();
    }
    if (softLimit || hardLimit) {
      btVector3 e = WA.getOrigin() - WB.getOrigin();
      btVector3 d(0, 0, 0);
      for (int i = 0; i < 3; ++i)
        if (lin[i] == ConfigurableJointMotion::Limited) {
          btVector3 n = axes.getColumn(i);
          // Only limited axes count toward the distance, so one limited axis gives a slab, two a
          // cylinder and three a sphere.
          d += n * e.dot(n);
        }
      btScalar dist = d.length();
      btScalar limit = std::fabs(joint.linearLimit.limit);
      if (hardLimit && dist > 1e-6f) {
        // Hard limit: the anchor may reach the limit within this step but not pass it; past
        // it (after a teleport, say) it is drawn back a fifth of the way per step.
        btVector3 n = d / dist;
        btScalar vn = relVel().dot(n);
        btScalar gap = limit - dist;
        // For a limit of 0.5 and dt = 0.02, a distance of 0.4 allows 5 m/s outward, while 0.6
        // demands 1 m/s inward.
        btScalar allowed = gap >= 0 ? gap / dt : 0.2f * gap / dt;
        btScalar kn = inverseMass(n);
        if (vn > allowed && kn > 0) {
          btScalar jn = -(vn - allowed) / kn;
          A.applyImpulse(n * jn, rA);
          B.applyImpulse(-n * jn, rB);
          A.activate();
          B.activate();
        }
      } else if (softLimit && dist > limit && dist > 1e-6f) {
        btVector3 n = d / dist;
        btScalar vn = relVel().dot(n);
        btScalar k = joint.linearLimitSpring.spring, c = joint.linearLimitSpring.damper;
        stableGains(k, c, inverseMass(n), dt);
        btScalar jn = -dt * (k * (dist - limit) + c * vn);
        // The limit only pulls inward. When the anchor returns fast, the damper term can outweigh
        // the spring and turn jn positive, which would push it outward.
        if (jn < 0) {
          A.applyImpulse(n * jn, rA);
          B.applyImpulse(-n * jn, rB);
          A.activate();
          B.activate();
        }
      }
    }
  }

  if (hardLimits) return;

  // Rotation drives.
  if (!rotationDrive) return;
  Quat tq = joint.targetRotation;
  if (!tq.isFinite()) return;
  btQuaternion qA = A.getOrientation();
  btQuaternion qB = B.getOrientation();
  // With an identity targetRotation this is the orientation A had relative to B at capture,
  // carried along with B.
  btQuaternion desired = qB * bt(tq).normalized() * j.refRel;
  btVector3 e = rotationVector(desired * qA.inverse());
  btVector3 w = A.getAngularVelocity() - B.getAngularVelocity() -
                quatRotate(qB, bt(joint.targetAngularVelocity));
  btMatrix3x3 K = plus(A.getInvInertiaTensorWorld(), B.getInvInertiaTensorWorld());
  btVector3 x = A.getWorldTransform().getBasis() * j.frameA.getBasis().getColumn(0);
  // Per part (slerp: along the error; twist: about x; swing: the rest), spring and damper
  // capped to what one step integrates stably.
  auto part = [&](const JointDrive& d, const btVector3& err, const btVector3& vel) {
    // The direction picks the inertia for the caps; with no error the velocity serves, and with
    // neither kn stays 0 and the impulse is zero.
    btVector3 dir = err.length2() > 1e-12f   ? err.normalized()
                    : vel.length2() > 1e-12f ? vel.normalized()
                                             : btVector3(0, 0, 0);
    btScalar kn = dir.length2() > 0 ? dir.dot(K * dir) : 0;
    btScalar k = d.positionSpring, c = d.positionDamper;
    if (d.useAcceleration && kn > 0) k /= kn, c /= kn;
    stableGains(k, c, kn, dt);
    btVector3 j = (err * k - vel * c) * dt;
    btScalar limit = d.maximumForce * dt;
    // Scaling the whole vector keeps its direction: (3, 4, 0) under a limit of 2.5 becomes (1.5,
    // 2, 0).
    if (j.length2() > limit * limit) j *= limit / j.length();
    return j;
  };
  btVector3 J;
  if (slerp) {
    J = part(twist, e, w);
  } else {
    // The turn about A's joint x goes to twist and the remainder to swing, each with its own gains
    // and force cap.
    btVector3 et = x * e.dot(x), wt = x * w.dot(x);
    J = part(twist, et, wt) + part(swing, e - et, w - wt);
  }
  A.applyTorqueImpulse(J);
  B.applyTorqueImpulse(-J);
  if (J.length2() > 0) A.activate(), B.activate();
}

}  // namespace motorua::detail
