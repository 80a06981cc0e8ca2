// The structure and the step. Changes of hierarchy, colliders or scale mark the structure
// dirty and are applied at the next step, so a frame's many edits cost one rebuild; a transform
// written by code teleports the bodies at and below it at once. Bodies are kept parent before
// child, so writing a parent's pose back never moves a child body after its own pose is written.

#include "platform/physics/detail/PhysicsImpl.h"

#include <algorithm>

#include "platform/core/GameObject.h"

namespace motorua::detail {

void PhysicsImpl::sync(bool step) {
  closeColliderHoles();
  if (structureDirty) {
    structureDirty = false;
    shapesDirty = true;  // new bodies and moved colliders
    for (auto& b : bodies) b->depth = depthOf(b->owner->gameObject());
    std::sort(bodies.begin(), bodies.end(), [](const auto& x, const auto& y) {
      return x->depth != y->depth ? x->depth < y->depth : x->order < y->order;
    });
    for (auto& c : colliders) {
      BodyData* want = resolveBody(*c);
      bool trig = c->owner->isTrigger() && c->owner->kind() != Collider::Kind::Character;
      if (c->needsReshape) {
        detach(*c);
        buildShape(*c);
        c->needsReshape = false;
      }
      if (!c->inWorld || want != c->body || trig != c->trigger) {
        detach(*c);
        attach(*c, want);
      }
    }
  }
  if (shapesDirty) {
    shapesDirty = false;
    for (auto& b : bodies)
      if (b->shapeDirty) rebuildBody(*b);
  }
  if (!step && !jointsDirty) return;
  jointsDirty = false;
  for (auto& j : joints) {
    if (j->needsBuild)
      buildJoint(*j);
    else if (j->constraint)
      refreshJointFrames(*j);
    if (j->needsBuild) jointsDirty = true;  // still waiting for its bodies
  }
}

void PhysicsImpl::transformWritten(GameObject& root, bool motion) {
  if (bodies.empty() && colliders.empty()) return;
  const Transform& rootT = root.transform();
  // Subtrees without bodies or colliders are left out by the World's count.
  // It reads each object's own listening components, not every component on the way.
  auto walk = [&](auto& self, GameObject& g) -> void {
    const std::vector<ListeningComponent>& listening = g.listeningComponents();
    for (size_t i = 0; i < listening.size(); ++i) {
      Component* comp = listening[i].component;
      if (listening[i].kind == kListenerBody) {
        auto* rb = static_cast<Rigidbody*>(comp);
        if (!rb->data_) continue;
        BodyData& b = *rb->data_;
        // A part written after its moving parent in the same frame (a remote bike's fork
        // posed on it) moves on with it rather than jumping there at no speed.
        bool moving = b.hasMove && b.glideFrame == world.frameCount() + 1;
        // Its triggers are below it, so this walk places them from their own transforms.
        if (b.kinematic && (motion || moving))
          glide(b);
        else
          teleport(b, false);
      } else if (listening[i].kind == kListenerCollider) {
        auto* col = static_cast<Collider*>(comp);
        ColliderData* c = col->data_;
        if (!c) continue;
        if (!(col->transform().lossyScale() == c->builtScale)) {
          c->needsReshape = true;
          structureDirty = true;
        }
        if (resolveBody(*c) != c->body && c->owner->kind() != Collider::Kind::Mesh)
          structureDirty = true;
        bool bodyMoved = c->body && c->body->owner->transform().isChildOf(rootT);
        if (c->object) {
          btTransform pose = colliderPose(*c);
          if (!finiteTransform(pose)) {
            warn("refused a non-finite pose for the collider of '" + g.path() + "'");
            continue;
          }
          if (c->body && !bodyMoved) c->localInBody = objectPose(*c->body).inverse() * pose;
          c->object->setWorldTransform(pose);
          c->object->setInterpolationWorldTransform(pose);
          dyn.updateSingleAabb(c->object.get());
        } else if (c->body && !bodyMoved) {
          markShape(*c->body);
        }
      }
    }
    for (auto* ch : g.transform().children())
      if (ch->gameObject().transformListenersBelow() > 0) self(self, ch->gameObject());
  };
  if (root.transformListenersBelow() > 0) walk(walk, root);
}

void PhysicsImpl::remoteDrivingChanged(GameObject& root) {
  // Rare (a copy spawned, ownership moved, a subtree moved under or out of a copy), so the
  // list of bodies is gathered here rather than kept.
  for (Rigidbody* rb : root.getComponentsInChildren<Rigidbody>(true)) {
    bool remote = rb->gameObject().remotelyDriven();
    if (remote == rb->remote_) continue;
    rb->remote_ = remote;
    if (rb->data_) applyBodyConfig(*rb->data_);
  }
}

// ---- the step ----

void DynamicsWorld::updateAabbs() {
  // A collider's own object (static, trigger, character) has its bounds updated wherever its
  // pose is set; only bodies move in the step.
  for (int i = 0; i < m_collisionObjects.size(); ++i) {
    btCollisionObject* o = m_collisionObjects[i];
    if (o->getInternalType() == btCollisionObject::CO_RIGID_BODY &&
        (m_forceUpdateAllAabbs || o->isActive()) && o->getBroadphaseHandle())
      updateSingleAabb(o);
  }
}

void DynamicsWorld::createPredictiveContacts(btScalar timeStep) {
  // Bullet predicts every moving body's next pose here, only to sweep the convex ones. Our
  // bodies are compounds, which never sweep: they only get their hit fraction reset.
  releasePredictiveContacts();
  for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
    btRigidBody* body = m_nonStaticRigidBodies[i];
    if (body->getCollisionShape()->isConvex())
      createPredictiveContactsInternal(&body, 1, timeStep);
    else
      body->setHitFraction(1);
  }
}

void PhysicsImpl::step() {
  sync(true);
  const float dt = float(world.fixedDeltaTime());
  // Joint springs first: their dampers see the velocities the last solve left, not this
  // step's gravity and forces, which contacts and locks will take out again.
  for (auto& j : joints)
    if (j->constraint) applyJointDrives(*j, dt, false);
  for (auto& bp : bodies) {
    BodyData& b = *bp;
    btRigidBody& body = *b.body;
    if (b.kinematic) {
      body.setInterpolationWorldTransform(body.getWorldTransform());
      if (b.hasMove) {
        body.setWorldTransform(comTransform(b, b.moveTarget));
        if (body.getBroadphaseHandle()) dyn.updateSingleAabb(&body);
      }
      // Forces do nothing to a kinematic body; kept, they would all land at once when it
      // turns dynamic again.
      if (b.pending) b.dropForces();
      b.preVelocity = btVector3(0, 0, 0);
      continue;
    }
    if (b.pending) body.activate(true);
    if (!body.isActive()) {
      b.dropForces();
      b.preVelocity = btVector3(0, 0, 0);
      continue;
    }
    integrate(b, dt);
  }
  for (auto& j : joints)
    if (j->constraint) applyJointDrives(*j, dt, true);
  for (auto& bp : bodies) {
    BodyData& b = *bp;
    if (!b.kinematic) b.preVelocity = b.body->getLinearVelocity();
  }

  dyn.stepSimulation(dt, 0, dt);

  for (auto& bp : bodies) {
    BodyData& b = *bp;
    if (b.kinematic || !blewUp(b)) continue;
    warn("the body of '" + b.owner->gameObject().path() +
         "' went non-finite or out of range; it and the bodies joined to it are reset to their "
         "transforms");
    recoverAssembly(b);
  }
  for (auto& bp : bodies) {
    BodyData& b = *bp;
    btRigidBody& body = *b.body;
    if (b.kinematic) {
      b.preVelocity = body.getLinearVelocity();
      if (b.hasMove) {
        b.hasMove = false;
        btTransform pose = objectPose(b);
        b.owner->transform().setPoseSilently(vec(pose.getOrigin()), quat(pose.getRotation()));
        followBody(b);
      }
      continue;
    }
    if (!body.isActive()) continue;
    limitAngular(b);
    btTransform pose = objectPose(b);
    b.owner->transform().setPoseSilently(vec(pose.getOrigin()), quat(pose.getRotation()));
    followBody(b);
  }
  collectContacts();
  dispatchEvents();
}

}  // namespace motorua::detail
