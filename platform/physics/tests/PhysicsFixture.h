/*
 * Gives each test its own world, and steps it only when the test calls steps(), so a query made
 * right after building bodies sees them where they were placed. The body helpers add a collider to
 * a new object, and the dynamic ones then add a Rigidbody with the given mass. EventCounter is a
 * component that tallies callbacks for a test to read after stepping.
 */
#pragma once
// A headless World stepping one 0.02 s physics step per frame, with helpers to make bodies.

#include <gtest/gtest.h>

#include "platform/core/World.h"
#include "platform/physics/Physics.h"

namespace motorua::test {

class PhysicsTest : public ::testing::Test {
 protected:
  static WorldOptions options() {
    WorldOptions o;
    o.frameDelta = 0.02;
    return o;
  }
  World world{options()};
  // Declared after world because members are initialised in declaration order and this one is
  // obtained from it.
  PhysicsWorld& physics = PhysicsWorld::of(world);

  void steps(int n) {
    // One frame covers 0.02 s, so steps(50) is one second.
    for (int i = 0; i < n; ++i) world.frame();
  }

  GameObject& staticBox(Vec3 pos, Vec3 size, std::string name = "box") {
    GameObject& go = world.createObject(std::move(name));
    go.transform().setPosition(pos);
    go.addComponent<BoxCollider>().setSize(size);
    return go;
  }
  GameObject& floor(float topY = 0) {
    // The box is 1 m thick, so its centre goes half a metre below the wanted top.
    return staticBox({0, topY - 0.5f, 0}, {200, 1, 200}, "floor");
  }
  Rigidbody& dynamicBox(Vec3 pos, Vec3 size, float mass = 1, GameObject* parent = nullptr) {
    GameObject& go = world.createObject("body", parent);
    go.transform().setPosition(pos);
    go.addComponent<BoxCollider>().setSize(size);
    auto& rb = go.addComponent<Rigidbody>();
    rb.setMass(mass);
    return rb;
  }
  Rigidbody& dynamicSphere(Vec3 pos, float radius, float mass = 1, GameObject* parent = nullptr) {
    GameObject& go = world.createObject("ball", parent);
    go.transform().setPosition(pos);
    go.addComponent<SphereCollider>().setRadius(radius);
    auto& rb = go.addComponent<Rigidbody>();
    rb.setMass(mass);
    return rb;
  }
};

/// Counts the trigger and collision calls its object receives.
class EventCounter : public Component {
 public:
  int triggerEnter = 0, triggerStay = 0, triggerExit = 0;
  int collisionEnter = 0, collisionStay = 0, collisionExit = 0;
  Vec3 firstRelativeVelocity;
  void onTriggerEnter(Collider&) override { ++triggerEnter; }
  void onTriggerStay(Collider&) override { ++triggerStay; }
  void onTriggerExit(Collider&) override { ++triggerExit; }
  void onCollisionEnter(const Collision& c) override {
    // Only the first contact's relative velocity is kept; later ones just raise the count.
    if (collisionEnter++ == 0) firstRelativeVelocity = c.relativeVelocity;
  }
  void onCollisionStay(const Collision&) override { ++collisionStay; }
  void onCollisionExit(const Collision&) override { ++collisionExit; }
};

}  // namespace motorua::test
