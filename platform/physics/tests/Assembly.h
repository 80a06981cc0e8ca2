#pragma once
// A bike-like assembly for tests and benchmarks: a box body on two sphere wheels held by
// configurable joints with sprung vertical travel.

#include "platform/core/World.h"
#include "platform/physics/Physics.h"

namespace motorua::test {

/// Builds the assembly with its body at `at` and its wheels `wheelDrop` below it; returns
/// the body.
inline Rigidbody& addWheeledAssembly(World& world, Vec3 at, float wheelDrop,
                                     float wheelMaxSpin = kInfinity) {
  GameObject& body = world.createObject("bike");
  body.transform().setPosition(at);
  body.addComponent<BoxCollider>().setSize({0.4f, 0.3f, 1.4f});
  auto& rb = body.addComponent<Rigidbody>();
  rb.setMass(150);
  rb.setConstraints(RigidbodyConstraints::FreezeRotationZ);  // no lean: it stays up
  for (float z : {-0.7f, 0.7f}) {
    GameObject& wheel = world.createObject("wheel", &body);
    wheel.transform().setLocalPosition({0, -wheelDrop, z});
    wheel.addComponent<SphereCollider>().setRadius(0.32f);
    auto& wr = wheel.addComponent<Rigidbody>();
    wr.setMass(12);
    wr.setMaxAngularVelocity(wheelMaxSpin);
    auto& j = wheel.addComponent<ConfigurableJoint>();
    j.setConnectedBody(&rb);
    j.xMotion = j.zMotion = ConfigurableJointMotion::Locked;
    j.yMotion = ConfigurableJointMotion::Limited;
    j.linearLimit.limit = 0.1f;
    j.linearLimitSpring = {20000, 1500};
    j.yDrive = {15000, 1000, kInfinity, false};
    j.angularYMotion = j.angularZMotion = ConfigurableJointMotion::Locked;
  }
  return rb;
}

}  // namespace motorua::test
