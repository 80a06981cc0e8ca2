#pragma once
// The third-person walker: a figure on foot moved by a character controller, with its own
// controls, follow camera and animation.
//
// - ThirdPersonWalker (on the walker's root, beside its CharacterController): every frame it
//   reads W/A/S/D (run on Left Shift, jump on Space) and the on-screen controls, turns the
//   wish into a move relative to the follow camera's heading, eases the ground speed toward
//   walk or run speed, applies gravity, makes one controller move, turns `model` toward where
//   it goes and hands the speed and the grounded state to the animator.
// - WalkerCamera (on the camera object under the walker): after every frame it orbits a
//   pivot above the walker's feet by mouse motion and touch drags, and pulls in in front of
//   whatever stands between the pivot and the camera.
// - WalkerTouchControls (on a scene canvas): the joystick, run and jump buttons and the drag
//   area the walker reads; the first active one in the scene is used.
//
// Everything found is looked up once, when the walker starts; a frame allocates nothing and
// searches nothing.

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/math/Vec.h"
#include "platform/physics/PhysicsTypes.h"
#include "platform/ui/PointerHandler.h"

namespace motorua {

class Animator;
class Button;
class CharacterController;
class Input;
class Joystick;
class Transform;
class TypeRegistry;
class WalkerCamera;

class WalkerTouchControls : public Component, public PointerHandler {
 public:
  Ref<Joystick> joystick;  // moves the walker; full deflection is a walk, run with `run` held
  Ref<Button> run;         // held: run
  Ref<Button> jump;        // pressed: jump

  /// Pixels dragged on this element since the last call.
  Vec2 takeLookDelta();

  void reflect(Reflector& r) override;
  void onPointerDown(const PointerEvent& e) override;
  void onPointerDrag(const PointerEvent& e) override;
  void onPointerUp(const PointerEvent& e) override;

 private:
  Vec2 look_;
  int pointer_ = -1000;
};

class ThirdPersonWalker : public Component {
 public:
  // Tuning.
  float walkSpeed = 2.0f;                // m/s with a key or the joystick fully over
  float runSpeed = 5.0f;                 // m/s while running
  float acceleration = 12.0f;            // m/s^2 toward the wanted ground speed
  float turnSpeed = 720.0f;              // degrees per second the model turns toward its heading
  float jumpSpeed = 4.5f;                // m/s upward at take-off
  float gravity = 20.0f;                 // m/s^2 downward
  float groundedStick = 2.0f;            // m/s pressed down while grounded, to follow slopes down
  std::string speedParameter = "Speed";  // animator float: ground speed, m/s
  std::string groundedParameter = "Grounded";  // animator bool
  Ref<Transform> model;            // turned toward the heading (the figure and its skeleton)
  Ref<Animator> animator;          // optional
  Ref<WalkerCamera> followCamera;  // gives the heading moves are relative to

  // Runtime state.
  Vec3 planarVelocity;  // m/s on the ground plane
  float verticalVelocity = 0;
  bool grounded = false;

  void reflect(Reflector& r) override;
  void onStart() override;
  void onFrame() override;

  /// Ground speed in m/s.
  float speed() const { return planarVelocity.length(); }

 private:
  struct Wish {
    Vec2 move;  // x right, y forward, magnitude at most 1
    bool run = false;
    bool jump = false;
  };
  Wish readWish();
  void animate();

  Ref<CharacterController> controller_;
  Ref<WalkerTouchControls> touch_;
  Input* input_ = nullptr;
};

class WalkerCamera : public Component {
 public:
  Ref<Transform> target;          // the walker's root; the pivot is `pivotHeight` above it
  float pivotHeight = 1.5f;       // m above the feet
  float distance = 4.0f;          // m from the pivot when nothing is in the way
  float minDistance = 0.6f;       // m: the closest it comes
  float margin = 0.25f;           // m kept in front of what blocks the view
  float returnSpeed = 4.0f;       // m/s at which it backs out again once the view clears
  float mouseSensitivity = 3.0f;  // degrees per "Mouse X"/"Mouse Y" unit
  float touchSensitivity = 0.2f;  // degrees per dragged pixel
  float minPitch = -30.0f;        // degrees: below the pivot
  float maxPitch = 70.0f;         // degrees: above
  int layerMask = Layers::DefaultRaycastLayers;  // what blocks the view

  // Runtime state.
  float yaw = 0;     // degrees, heading of the view
  float pitch = 15;  // degrees down onto the walker
  float currentDistance = 4.0f;

  void reflect(Reflector& r) override;
  void onStart() override;
  void onAfterFrame() override;

  /// Turns the view by these degrees (pitch limited).
  void orbit(float yawDegrees, float pitchDegrees);

 private:
  Ref<WalkerTouchControls> touch_;
  Input* input_ = nullptr;
};

/// Registers ThirdPersonWalker, WalkerCamera and WalkerTouchControls for content.
void registerWalkerTypes(TypeRegistry& types);

}  // namespace motorua
