#pragma once
// Internal to platform/physics: the Bullet side. Never included by a public header.

#include <BulletCollision/CollisionDispatch/btSimulationIslandManager.h>
#include <btBulletDynamicsCommon.h>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/core/World.h"
#include "platform/physics/Collider.h"
#include "platform/physics/ConfigurableJoint.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/detail/JointConstraint.h"

namespace motorua::detail {

inline btVector3 bt(Vec3 v) {
  return {v.x, v.y, v.z};
}
inline Vec3 vec(const btVector3& v) {
  return {float(v.x()), float(v.y()), float(v.z())};
}
inline btQuaternion bt(Quat q) {
  return {q.x, q.y, q.z, q.w};
}
inline Quat quat(const btQuaternion& q) {
  return {float(q.x()), float(q.y()), float(q.z()), float(q.w())};
}

btTransform poseOf(const Transform& t);
bool finiteTransform(const btTransform& t);
/// Parents above the object: bodies are kept in this order, parents first.
int depthOf(const GameObject& go);

// What the physics components are to the World's transform-write counts.
enum : std::uint8_t { kListenerBody = 1, kListenerCollider = 2 };

// btCollisionObject user index: what its user pointer points to.
enum : int { kTagBody = 1, kTagCollider = 2 };

struct PhysicsImpl;
struct BodyData;

struct ColliderData {
  PhysicsImpl* impl = nullptr;
  Collider* owner = nullptr;
  std::unique_ptr<btCollisionShape> shape;
  std::vector<btScalar> meshVertices;
  std::vector<int> meshIndices;
  std::unique_ptr<btTriangleIndexVertexArray> meshArray;
  // Dimensions as built (world scale), for containment tests and mass properties.
  btVector3 halfExtents{0, 0, 0};
  btScalar radius = 0, halfLength = 0;
  int axis = 1;
  float volume = 0;
  Vec3 builtScale = Vec3::one();
  BodyData* body = nullptr;                   // the body it is part of, or that it follows
  std::unique_ptr<btCollisionObject> object;  // own object: static, trigger, mesh, character
  btTransform localInBody = btTransform::getIdentity();
  int childIndex = -1;
  bool inWorld = false;
  bool trigger = false;  // as attached
  bool needsReshape = false;
  std::size_t slot = 0;  // index in PhysicsImpl::colliders
};

struct BodyData {
  PhysicsImpl* impl = nullptr;
  Rigidbody* owner = nullptr;
  std::unique_ptr<btCompoundShape> compound;
  std::unique_ptr<btRigidBody> body;
  std::vector<ColliderData*> solids;
  std::vector<ColliderData*> triggers;
  btVector3 com{0, 0, 0};
  btVector3 inertia{1, 1, 1};
  unsigned comVersion = 0;
  int depth = 0;
  std::uint64_t order = 0;
  bool shapeDirty = true;
  bool kinematic = false;  // as applied to Bullet
  // Accumulated for the next step, world axes.
  btVector3 force{0, 0, 0}, impulse{0, 0, 0}, accel{0, 0, 0}, velChange{0, 0, 0};
  btVector3 torque{0, 0, 0}, angImpulse{0, 0, 0}, angAccel{0, 0, 0}, angVelChange{0, 0, 0};
  bool pending = false;
  bool hasMove = false;
  void dropForces() {
    force = impulse = accel = velChange = btVector3(0, 0, 0);
    torque = angImpulse = angAccel = angVelChange = btVector3(0, 0, 0);
    pending = false;
  }
  btTransform moveTarget = btTransform::getIdentity();  // object pose
  std::uint64_t glideFrame = 0;  // 1 + the frame of its last glide, 0 for none
  btVector3 preVelocity{0, 0, 0};
};

struct JointData {
  PhysicsImpl* impl = nullptr;
  ConfigurableJoint* owner = nullptr;
  std::unique_ptr<JointConstraint> constraint;
  BodyData* a = nullptr;
  BodyData* b = nullptr;
  btTransform frameA = btTransform::getIdentity();    // in A's object frame (unscaled)
  btTransform frameB = btTransform::getIdentity();    // in B's object frame, or world
  btQuaternion refRel = btQuaternion::getIdentity();  // B^-1 * A at capture
  unsigned comVersionA = ~0u, comVersionB = ~0u;
  bool needsBuild = true;
  bool hadConnected = false;
};

struct ContactRecord {
  std::uint64_t key = 0;
  ColliderData* a = nullptr;  // lower physics id
  ColliderData* b = nullptr;
  bool trigger = false;
  bool alive = true;
  bool reported = false;
  int count = 0;
  std::array<ContactPoint, 4> points{};  // normals toward a
  btVector3 impulse{0, 0, 0};            // on a
};

class OverlapFilter : public btOverlapFilterCallback {
 public:
  explicit OverlapFilter(PhysicsImpl& p) : impl(p) {}
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
  PhysicsImpl& impl;
};

/// A contact manifold's place in its island: its two objects' ranks, then the parts of them that
/// touch (a compound body has one manifold per child). An empty manifold gives no rows.
struct ManifoldKey {
  std::uint64_t first, second;
  int partFirst, partSecond;
  auto operator<=>(const ManifoldKey&) const = default;
};

/// Bullet's discrete world with the constraint solve done island by island. Each island is
/// solved with as many iterations, for its contacts and its joints alike, as the most any of its
/// bodies asks for, its joints' rows in the order the joints were added and its contacts in a
/// fixed order (ManifoldKey), whatever the other islands hold.
class DynamicsWorld : public btDiscreteDynamicsWorld {
 public:
  using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
  void solveConstraints(btContactSolverInfo& info) override;
  /// Bullet's, for the bodies in the broadphase only.
  void updateAabbs() override;
  /// Bullet's, without predicting the motion of bodies that cannot sweep.
  void createPredictiveContacts(btScalar timeStep) override;

 private:
  struct Islands : btSimulationIslandManager::IslandCallback {
    void processIsland(btCollisionObject** bodies, int numBodies, btPersistentManifold** manifolds,
                       int numManifolds, int islandId) override;
    DynamicsWorld* world = nullptr;
    const btContactSolverInfo* info = nullptr;
    btContactSolverInfo island;
    std::vector<std::pair<int, int>> order;  // (island, index in the world's list), sorted
    std::vector<btTypedConstraint*> sorted;  // the joints in that order
    std::vector<std::pair<ManifoldKey, btPersistentManifold*>> contacts;
    std::vector<btPersistentManifold*> sortedManifolds;  // an island's, in a fixed order
  };
  Islands islands_;
};

/// Bullet's two row solvers, a joint's or friction row and a contact's: the same to the bit as
/// Bullet's own scalar ones, in four-float vector arithmetic.
btScalar solveRow(btSolverBody& a, btSolverBody& b, const btSolverConstraint& c);
btScalar solveContactRow(btSolverBody& a, btSolverBody& b, const btSolverConstraint& c);

/// Bullet's sequential impulse solver on those rows. Its set-up of each group picks its own row
/// solvers again, so they are put back after it. The joints' rows are set up here, to the bit
/// as Bullet sets them up, with each joint's bodies read once rather than once per row.
class Solver : public btSequentialImpulseConstraintSolver {
 protected:
  btScalar solveGroupCacheFriendlySetup(btCollisionObject** bodies, int numBodies,
                                        btPersistentManifold** manifolds, int numManifolds,
                                        btTypedConstraint** constraints, int numConstraints,
                                        const btContactSolverInfo& info,
                                        btIDebugDraw* draw) override;
  void convertJoints(btTypedConstraint** constraints, int numConstraints,
                     const btContactSolverInfo& info) override;
  /// Bullet's iteration over the rows, with ours called directly rather than through pointers.
  btScalar solveSingleIteration(int iteration, btCollisionObject** bodies, int numBodies,
                                btPersistentManifold** manifolds, int numManifolds,
                                btTypedConstraint** constraints, int numConstraints,
                                const btContactSolverInfo& info, btIDebugDraw* draw) override;

 private:
  /// One enabled joint's `numRows` rows, from `rows` on.
  void setUpJoint(btSolverConstraint* rows, btTypedConstraint& joint, int numRows, int bodyA,
                  int bodyB, const btContactSolverInfo& info);
};

struct SweepHit {
  float fraction = 1;
  Vec3 normal;
  Vec3 point;
};

struct PhysicsImpl {
  explicit PhysicsImpl(World& w);
  ~PhysicsImpl();

  World& world;
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  Solver solver;
  DynamicsWorld dyn{&dispatcher, &broadphase, &solver, &config};
  btRigidBody anchor{btRigidBody::btRigidBodyConstructionInfo(0, nullptr, nullptr)};
  OverlapFilter filter{*this};
  Vec3 gravity{0, -9.81f, 0};

  std::vector<std::unique_ptr<BodyData>> bodies;  // sorted by depth: roots first
  // Registration order. A removal leaves a hole, closed in one pass before the next use, so
  // that tearing down a scene of N colliders costs O(N).
  std::vector<std::unique_ptr<ColliderData>> colliders;
  std::size_t colliderHoles = 0;
  void closeColliderHoles();
  std::vector<std::unique_ptr<JointData>> joints;
  bool structureDirty = false;
  bool shapesDirty = false;  // some body has shapeDirty set
  bool jointsDirty = false;  // some joint waits to be built or its bodies' centres moved
  std::uint64_t nextOrder = 1;

  std::unordered_set<std::uint64_t> ignoredPairs;
  std::array<std::uint32_t, 32> layerIgnore{};

  std::vector<ContactRecord> prev, cur;
  bool dispatching = false;

  std::unordered_map<std::string, std::shared_ptr<PhysicMaterial>> materials;
  bool materialsLoaded = false;
  std::uint64_t rays = 0;  // cast since the World began

  // Registration from the components.
  void addBody(Rigidbody& rb);
  void removeBody(BodyData* b);
  void addCollider(Collider& c);
  void removeCollider(ColliderData* c);
  void addJoint(ConfigurableJoint& j);
  void removeJoint(JointData* j);

  /// Applies what changed since the last sync. Queries need the bodies and colliders only;
  /// the step also looks at every joint (a connected body may have gone since).
  void sync(bool step);
  void markShape(BodyData& b) {
    b.shapeDirty = true;
    shapesDirty = true;
  }
  void step();
  /// `motion`: the write continues a motion, so kinematic bodies glide there in the next step.
  void transformWritten(GameObject& go, bool motion);
  void remoteDrivingChanged(GameObject& go);
  std::optional<RaycastHit> raycast(Vec3 origin, Vec3 direction, float maxDistance, int mask);
  void raycasts(std::span<const RayQuery> queries, std::span<std::optional<RaycastHit>> hits);
  std::vector<const btDbvtNode*> rayStack;  // the batched rays' walk, kept between calls
  bool sweep(const ColliderData& self, Vec3 from, Vec3 to, SweepHit& hit);

  // Bodies.
  void rebuildBody(BodyData& b);
  void applyBodyConfig(BodyData& b);
  void placeInBroadphase(BodyData& b);
  /// `placeTriggers` false: the caller places the triggers that follow the body itself.
  void teleport(BodyData& b, bool placeTriggers = true);
  /// A kinematic body's move to where its transform now is, made during the next step.
  void glide(BodyData& b);
  /// True when the last step left the body non-finite, or Bullet took it out of the simulation
  /// (it does so, silently and for good, to a body flung past what its bounds can hold).
  bool blewUp(const BodyData& b) const;
  /// Puts the body and every body joined to it back at their transforms, at rest, with nothing
  /// of the bad steps left: velocities, forces, activation, joint impulses.
  void recoverAssembly(BodyData& b);
  void integrate(BodyData& b, float dt);
  void limitAngular(BodyData& b);
  btTransform objectPose(const BodyData& b) const;
  btTransform comTransform(const BodyData& b, const btTransform& objectPose) const;
  void followBody(BodyData& b);

  // Colliders.
  void buildShape(ColliderData& c);
  void attach(ColliderData& c, BodyData* body);
  void detach(ColliderData& c);
  BodyData* resolveBody(const ColliderData& c) const;
  btTransform colliderPose(const ColliderData& c) const;   // from the transforms
  btTransform colliderWorld(const ColliderData& c) const;  // from Bullet
  ColliderData* colliderOf(const btCollisionObject* o, int childIndex) const;
  bool pairAllowed(const ColliderData& a, const ColliderData& b) const;
  bool layersCollide(int a, int b) const { return !(layerIgnore[a & 31] >> (b & 31) & 1u); }
  static std::uint64_t pairKey(std::uint32_t a, std::uint32_t b) {
    return a < b ? (std::uint64_t(a) << 32 | b) : (std::uint64_t(b) << 32 | a);
  }
  void refreshPairs(btCollisionObject* o);

  // Joints.
  void buildJoint(JointData& j);
  void captureJoint(JointData& j, bool keepAnchors);
  void applyJointLimits(JointData& j);
  void applyJointDrives(JointData& j, float dt, bool hardLimits);
  void refreshJointFrames(JointData& j);

  // Events.
  void collectContacts();
  void dispatchEvents();
  void raiseExitsFor(ColliderData* c);
  void sendTrigger(ContactRecord& r, int phase);
  void sendCollision(ContactRecord& r, int phase);

  std::shared_ptr<PhysicMaterial> material(std::string_view id);
  void warn(const std::string& text) { world.log().warning("physics: " + text); }
};

}  // namespace motorua::detail
