// Collide-and-slide for an upright capsule: rise by the step height, slide sideways, then
// come down onto what is below.

#include "platform/physics/CharacterController.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/detail/PhysicsImpl.h"

namespace motorua {

namespace {
constexpr float kGap = 0.001f;  // kept between the capsule and what it touches
constexpr int kSlideIterations = 4;
}  // namespace

void CharacterController::setRadius(float r) {
  if (!std::isfinite(r)) return;
  radius_ = r;
  shapeChanged();
}

void CharacterController::setHeight(float h) {
  if (!std::isfinite(h)) return;
  height_ = h;
  shapeChanged();
}

void CharacterController::reflect(Reflector& r) {
  Collider::reflect(r);
  r.field("radius", radius_);
  r.field("height", height_);
  r.field("stepOffset", stepOffset_);
  r.field("slopeLimit", slopeLimit_);
  r.field("skinWidth", skinWidth_);
}

std::uint8_t CharacterController::move(Vec3 delta) {
  if (!delta.isFinite()) {
    log().warning("physics: refused a non-finite move on '" + gameObject().path() + "'");
    return flags_;
  }
  Vec3 start = transform().position() + center();
  if (!data_ || !start.isFinite()) {
    transform().setPosition(transform().position() + delta);
    return flags_ = CollisionNone;
  }
  detail::PhysicsImpl& impl = *data_->impl;
  impl.sync(false);
  const detail::ColliderData& self = *data_;
  std::uint8_t flags = CollisionNone;
  float cosSlope = std::cos(std::clamp(slopeLimit_, 0.0f, 90.0f) * kDegToRad);
  Vec3 pos = start;
  Vec3 sideways{delta.x, 0, delta.z};
  bool movingSideways = sideways.sqrLength() > 1e-12f;

  // 1. Rise by the step height (when moving sideways) and by any upward part of the move.
  float step = movingSideways && !noStep_ ? std::max(0.0f, stepOffset_) : 0.0f;
  float rise = step + std::max(0.0f, delta.y);
  float risen = 0;
  if (rise > 0) {
    detail::SweepHit h;
    Vec3 to = pos + Vec3{0, rise, 0};
    if (impl.sweep(self, pos, to, h)) {
      risen = std::max(0.0f, h.fraction * rise - kGap);
      if (delta.y > 0) flags |= CollisionAbove;
    } else {
      risen = rise;
    }
    pos.y += risen;
  }

  // 2. Slide sideways along what blocks the way.
  Vec3 rest = sideways;
  for (int i = 0; i < kSlideIterations && rest.sqrLength() > 1e-12f; ++i) {
    detail::SweepHit h;
    if (!impl.sweep(self, pos, pos + rest, h)) {
      pos += rest;
      break;
    }
    float len = rest.length();
    float moved = std::max(0.0f, h.fraction * len - kGap);
    pos += rest * (moved / len);
    rest = rest * (1.0f - moved / len);
    // Sideways motion stays level: slopes and steps are climbed by the rise and the drop, so
    // a ledge edge met by the rounded bottom blocks like a wall.
    if (h.normal.y < cosSlope) flags |= CollisionSides;
    Vec3 n{h.normal.x, 0, h.normal.z};
    n = n.normalized();
    if (n.sqrLength() == 0) break;
    rest = rest - n * dot(rest, n);
  }

  // 3. Come down by what was risen for the step and the downward part of the move, probing a
  // little further for the ground.
  float drop = std::min(risen, step) + std::max(0.0f, -delta.y);
  float probe = drop + std::max(skinWidth_, 2 * kGap);
  {
    detail::SweepHit h;
    if (impl.sweep(self, pos, pos - Vec3{0, probe, 0}, h)) {
      float free = std::max(0.0f, h.fraction * probe - kGap);
      pos.y -= std::min(free, drop);
      float feet = start.y - (height_ * 0.5f);
      bool onStepEdge = step > 0 && h.point.y <= feet + step + kGap;
      if (onStepEdge && h.normal.y < cosSlope) {
        // The rounded bottom met something within step height: an edge if the surface just
        // beyond it is walkable, else a slope too steep to climb.
        Vec3 ahead = h.point + sideways.normalized() * 0.02f + Vec3{0, step + kGap, 0};
        auto below = impl.raycast(ahead, {0, -1, 0}, 2 * (step + kGap), Layers::AllLayers);
        onStepEdge = below && below->normal.y >= cosSlope;
      }
      if (h.normal.y >= cosSlope || onStepEdge) {
        flags |= CollisionBelow;
      } else if (step > 0 && free < drop) {
        // Came down on something steep standing higher than a step: that was no step. Move
        // again without stepping.
        noStep_ = true;
        transform().setPosition(start - center());
        std::uint8_t f = move(delta);
        noStep_ = false;
        return f;
      } else {
        flags |= CollisionSides;
      }
    } else {
      pos.y -= drop;
    }
  }

  transform().setPosition(pos - center());
  double dt = world().deltaTime();
  velocity_ = dt > 0 ? (pos - start) / float(dt) : Vec3::zero();
  flags_ = flags;
  return flags;
}

}  // namespace motorua
