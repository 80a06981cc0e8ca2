#include "platform/walker/ThirdPersonWalker.h"

#include <cmath>

#include "platform/anim/Animator.h"
#include "platform/core/GameObject.h"
#include "platform/core/TypeRegistry.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/math/Quat.h"
#include "platform/math/Scalar.h"
#include "platform/physics/Physics.h"
#include "platform/ui/Button.h"
#include "platform/ui/Joystick.h"

namespace motorua {

// ---- on-screen controls ----

void WalkerTouchControls::reflect(Reflector& r) {
  r.field("joystick", joystick);
  r.field("run", run);
  r.field("jump", jump);
}

Vec2 WalkerTouchControls::takeLookDelta() {
  Vec2 d = look_;
  look_ = {};
  return d;
}

void WalkerTouchControls::onPointerDown(const PointerEvent& e) {
  pointer_ = e.pointerId;
}

void WalkerTouchControls::onPointerDrag(const PointerEvent& e) {
  if (e.pointerId == pointer_) look_ += e.delta;
}

void WalkerTouchControls::onPointerUp(const PointerEvent& e) {
  if (e.pointerId == pointer_) pointer_ = -1000;
}

// ---- the walker ----

void ThirdPersonWalker::reflect(Reflector& r) {
  r.field("walkSpeed", walkSpeed);
  r.field("runSpeed", runSpeed);
  r.field("acceleration", acceleration);
  r.field("turnSpeed", turnSpeed);
  r.field("jumpSpeed", jumpSpeed);
  r.field("gravity", gravity);
  r.field("groundedStick", groundedStick);
  r.field("speedParameter", speedParameter);
  r.field("groundedParameter", groundedParameter);
  r.field("model", model);
  r.field("animator", animator);
  r.field("followCamera", followCamera);
}

// The on-screen controls live on a scene canvas that is shown before the walker is made.
void ThirdPersonWalker::onStart() {
  controller_ = gameObject().getComponent<CharacterController>();
  input_ = &world().systemOrAdd<Input>();
  touch_ = world().findObjectOfType<WalkerTouchControls>();
}

ThirdPersonWalker::Wish ThirdPersonWalker::readWish() {
  Wish w;
  const Input& in = *input_;
  if (in.held(Key::D)) w.move.x += 1;
  if (in.held(Key::A)) w.move.x -= 1;
  if (in.held(Key::W)) w.move.y += 1;
  if (in.held(Key::S)) w.move.y -= 1;
  w.run = in.held(Key::LeftShift);
  w.jump = in.wentDown(Key::Space);
  if (const WalkerTouchControls* t = touch_.get(); t && t->isActiveAndEnabled()) {
    if (const Joystick* j = t->joystick.get()) w.move += j->direction();
    if (const Button* b = t->run.get()) w.run = w.run || b->pressed();
    if (const Button* b = t->jump.get(); b && b->pressed() && grounded) w.jump = true;
  }
  float m = w.move.length();
  if (m > 1) w.move = w.move / m;
  return w;
}

void ThirdPersonWalker::onFrame() {
  const float dt = float(world().deltaTime());
  if (dt <= 0) return;
  CharacterController& cc = *controller_;
  Wish wish = readWish();

  // Moves are relative to where the camera looks, flattened onto the ground.
  float heading = followCamera ? followCamera->yaw : transform().eulerAngles().y;
  Quat view = Quat::euler(0, heading, 0);
  Vec3 dir = view * Vec3{wish.move.x, 0, wish.move.y};
  float wanted = (wish.run ? runSpeed : walkSpeed) * std::min(1.0f, dir.length());
  Vec3 target = dir.sqrLength() > 1e-8f ? dir.normalized() * wanted : Vec3::zero();
  // Ease the ground velocity toward the wanted one at `acceleration`.
  Vec3 gap = target - planarVelocity;
  float gapLen = gap.length(), stepLen = acceleration * dt;
  planarVelocity = gapLen <= stepLen ? target : planarVelocity + gap * (stepLen / gapLen);

  // Falling moves by the mean of the frame's first and last speed: exact under gravity.
  float vy0 = grounded ? (wish.jump ? jumpSpeed : -groundedStick) : verticalVelocity;
  verticalVelocity = grounded && !wish.jump ? vy0 : vy0 - gravity * dt;
  float rise = (vy0 + verticalVelocity) * 0.5f * dt;
  std::uint8_t flags = cc.move(planarVelocity * dt + Vec3{0, rise, 0});
  grounded = (flags & CollisionBelow) != 0;
  if (grounded && verticalVelocity < 0) verticalVelocity = -groundedStick;
  if ((flags & CollisionAbove) && verticalVelocity > 0) verticalVelocity = 0;
  // Walking into a wall leaves only what the wall let through.
  if (flags & CollisionSides) {
    Vec3 moved = cc.velocity();
    Vec3 flat{moved.x, 0, moved.z};
    if (flat.sqrLength() < planarVelocity.sqrLength()) planarVelocity = flat;
  }

  // The figure turns toward where it is going, the shorter way.
  if (Transform* m = model.get(); m && planarVelocity.sqrLength() > 0.01f) {
    float want = std::atan2(planarVelocity.x, planarVelocity.z) / kDegToRad;
    float now = m->eulerAngles().y;
    float step = turnSpeed * dt;
    m->setRotation(Quat::euler(0, now + clamp(deltaAngle(now, want), -step, step), 0));
  }
  animate();
}

void ThirdPersonWalker::animate() {
  Animator* a = animator.get();
  if (!a) return;
  // A controller without these parameters leaves the clips as they are.
  (void)a->setFloat(speedParameter, speed());
  (void)a->setBool(groundedParameter, grounded);
}

// ---- the follow camera ----

void WalkerCamera::reflect(Reflector& r) {
  r.field("target", target);
  r.field("pivotHeight", pivotHeight);
  r.field("distance", distance);
  r.field("minDistance", minDistance);
  r.field("margin", margin);
  r.field("returnSpeed", returnSpeed);
  r.field("mouseSensitivity", mouseSensitivity);
  r.field("touchSensitivity", touchSensitivity);
  r.field("minPitch", minPitch);
  r.field("maxPitch", maxPitch);
  r.field("layerMask", layerMask);
  r.field("yaw", yaw);
  r.field("pitch", pitch);
}

void WalkerCamera::onStart() {
  input_ = &world().systemOrAdd<Input>();
  touch_ = world().findObjectOfType<WalkerTouchControls>();
  currentDistance = distance;
  // Created turned with the walker, it starts behind it.
  if (Transform* t = target.get()) yaw += t->eulerAngles().y;
}

void WalkerCamera::orbit(float yawDegrees, float pitchDegrees) {
  yaw = std::fmod(yaw + yawDegrees, 360.0f);
  pitch = clamp(pitch + pitchDegrees, minPitch, maxPitch);
}

void WalkerCamera::onAfterFrame() {
  Transform* t = target.get();
  if (!t) return;
  const float dt = float(world().deltaTime());
  orbit(input_->axis(Axis::MouseX) * mouseSensitivity,
        -input_->axis(Axis::MouseY) * mouseSensitivity);
  if (WalkerTouchControls* tc = touch_.get(); tc && tc->isActiveAndEnabled()) {
    Vec2 d = tc->takeLookDelta();
    orbit(d.x * touchSensitivity, -d.y * touchSensitivity);
  }

  Vec3 pivot = t->position() + Vec3{0, pivotHeight, 0};
  Quat view = Quat::euler(pitch, yaw, 0);
  Vec3 back = view * Vec3{0, 0, -1};
  // What stands between the pivot and the wanted place pulls the camera in at once; once the
  // view clears it backs out again at `returnSpeed`.
  float allowed = distance;
  if (auto hit = PhysicsWorld::of(world()).raycast(pivot, back, distance + margin, layerMask))
    allowed = std::max(minDistance, hit->distance - margin);
  currentDistance = allowed < currentDistance
                        ? allowed
                        : std::min(allowed, currentDistance + returnSpeed * std::max(dt, 0.0f));
  transform().setPositionAndRotation(pivot + back * currentDistance, view);
}

void registerWalkerTypes(TypeRegistry& types) {
  types.add<ThirdPersonWalker>("ThirdPersonWalker");
  types.add<WalkerCamera>("WalkerCamera");
  types.add<WalkerTouchControls>("WalkerTouchControls");
}

}  // namespace motorua
