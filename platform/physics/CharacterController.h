#pragma once
// An upright capsule moved by collide-and-slide, not simulated: move() is the only thing that
// moves it (no gravity of its own). Dynamic bodies bump into it; it raises trigger events.

#include <cstdint>

#include "platform/physics/Collider.h"

namespace motorua {

enum CollisionFlags : std::uint8_t {
  CollisionNone = 0,
  CollisionSides = 1,
  CollisionAbove = 2,
  CollisionBelow = 4
};

class CharacterController : public Collider {
 public:
  CharacterController() : Collider(Kind::Character) {}

  float radius() const { return radius_; }
  void setRadius(float r);
  float height() const { return height_; }
  void setHeight(float h);
  /// Tallest step climbed while moving sideways (m).
  float stepOffset() const { return stepOffset_; }
  void setStepOffset(float m) { stepOffset_ = m; }
  /// Steepest walkable slope (degrees); steeper surfaces block like walls.
  float slopeLimit() const { return slopeLimit_; }
  void setSlopeLimit(float deg) { slopeLimit_ = deg; }
  float skinWidth() const { return skinWidth_; }

  /// Moves by `delta` (world metres), sliding along what it meets. Returns the sides touched.
  std::uint8_t move(Vec3 delta);
  /// Touching walkable ground below during the last move.
  bool isGrounded() const { return (flags_ & CollisionBelow) != 0; }
  std::uint8_t collisionFlags() const { return flags_; }
  /// Displacement of the last move over the frame or step time it took.
  Vec3 velocity() const { return velocity_; }

  void reflect(Reflector& r) override;

 private:
  float radius_ = 0.5f;
  float height_ = 2.0f;
  float stepOffset_ = 0.3f;
  float slopeLimit_ = 45.0f;
  float skinWidth_ = 0.02f;
  std::uint8_t flags_ = 0;
  bool noStep_ = false;
  Vec3 velocity_;
};

}  // namespace motorua
