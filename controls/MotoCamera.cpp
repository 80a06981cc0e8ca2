#include "controls/MotoCamera.h"

#include "platform/core/World.h"
#include "platform/math/SmoothDamp.h"
#include "platform/physics/PhysicsWorld.h"

namespace motorua {

void MotoCamera::reflect(Reflector& r) {
  r.field("target", target);
  r.field("distance", distance);
  r.field("height", height);
  r.field("heightDamping", heightDamping);
  r.field("lookAtHeight", lookAtHeight);
  r.field("rotationSnapTime", rotationSnapTime);
  r.field("lookAtVector", lookAtVector);
  r.field("usedDistance", usedDistance);
  r.field("yVelocity", yVelocity);
  r.field("zVelocity", zVelocity);
}

void MotoCamera::onCreate() {
  perfectMouseLook = gameObject().getComponent<MotoPerfectMouseLook>();
  physics_ = &PhysicsWorld::of(world());
}

void MotoCamera::onAfterFrame() {
  if (!target) return;
  Transform& t = *target;
  Transform& cam = transform();
  float dt = float(world().deltaTime());
  Vec3 targetPosition = t.position();

  wantedHeight = targetPosition.y + height;
  currentHeight = cam.position().y;
  wantedRotationAngle = t.eulerAngles().y;
  currentRotationAngle = cam.eulerAngles().y;
  if (!perfectMouseLook->movement)
    currentRotationAngle = smoothDampAngle(currentRotationAngle, wantedRotationAngle, yVelocity,
                                           rotationSnapTime, kInfinity, dt);
  currentHeight +=
      (wantedHeight - currentHeight) * clamp01(heightDamping * float(world().fixedDeltaTime()));
  usedDistance = smoothDamp(usedDistance, distance, zVelocity, 0.1f, kInfinity, dt);

  wantedPosition = Vec3{targetPosition.x, currentHeight, targetPosition.z} +
                   Quat::euler(0, currentRotationAngle, 0) * Vec3{0, 0, -usedDistance};
  Vec3 aim = targetPosition + lookAtVector - wantedPosition;
  cam.setPositionAndRotation(wantedPosition,
                             aim.sqrLength() > 0 ? Quat::lookRotation(aim) : cam.rotation());
  lookAtVector = {0, lookAtHeight, 0};
  pullInFrontOfObstacles(targetPosition + lookAtVector);
}

// An obstacle between the look-at point and the camera brings the camera 2 m nearer than the
// hit, along the same line, so the camera keeps facing the bike. A hit within 2 m would put
// the camera behind the look-at point, facing away; the camera then stops halfway to the hit.
void MotoCamera::pullInFrontOfObstacles(Vec3 lookAt) {
  Vec3 toCamera = transform().position() - lookAt;
  Vec3 dir = toCamera.length() > 0.00001f ? toCamera.normalized() : Vec3{};
  auto hit = physics_->raycast(lookAt, dir, 0.99f * distance);
  if (!hit) return;
  float along = hit->distance > 2 ? hit->distance - 2 : hit->distance * 0.5f;
  transform().setPosition(lookAt + dir * along);
}

}  // namespace motorua
