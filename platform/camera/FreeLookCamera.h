#pragma once
// The virtual-camera rig: free-look orbit cameras and the brain that shows one of them through
// the camera it sits on (the main camera).
//
// A free-look camera orbits its follow target on three orbits (top, middle, bottom), each a
// height above the target and a radius around it. The horizontal axis is the heading in
// degrees (0 puts the camera behind the target's world +z, growing clockwise seen from above);
// the vertical axis, 0 ... 1, moves it from the bottom orbit through the middle one (0.5) to
// the top one, linearly between neighbours. It looks at its look-at target (the follow target
// when unset). A free-look camera is live while its object is active and it is enabled.
//
// Every after-frame the brain picks the live free-look camera with the highest priority (on a
// tie, the one that went live last), places it and cuts its own camera to it, lens included
// (field of view and far clip). While none is live the brain leaves its camera alone, with the
// far clip it had before the rig took it.

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/World.h"
#include "platform/math/Vec.h"

namespace motorua {

class Camera;
class Transform;

struct Orbit {
  float height = 0;  // m above the follow target
  float radius = 0;  // m around it

  void reflect(Reflector& r) {
    r.field("height", height);
    r.field("radius", radius);
  }
};

class FreeLookCamera : public Component {
 public:
  static constexpr int kTop = 0, kMiddle = 1, kBottom = 2;

  int priority = 10;
  Ref<Transform> follow;
  Ref<Transform> lookAt;
  std::vector<Orbit> orbits{{4.5f, 1.75f}, {2.5f, 3.0f}, {0.4f, 1.3f}};  // top, middle, bottom
  float xAxis = 0;            // heading, degrees; any value, read modulo 360
  float yAxis = 0.5f;         // 0 bottom ... 1 top, limited when read
  float fieldOfView = 40;     // lens, degrees
  float farClipPlane = 5000;  // lens, m

  /// The orbit's height and radius at the current vertical axis value.
  Orbit orbitAt() const;
  /// Sets its own transform to where it sits and how it is turned now.
  void place();
  bool isLive() const { return isActiveAndEnabled(); }

  void reflect(Reflector& r) override;
  void onEnable() override;
  void onDisable() override;

 private:
  friend class CameraRig;
  std::uint64_t liveSince_ = 0;
};

/// The live free-look cameras of one World.
class CameraRig : public WorldSystem {
 public:
  explicit CameraRig(World&) {}
  static CameraRig& of(World& world) { return world.systemOrAdd<CameraRig>(); }

  /// The live camera that wins, or nullptr when none is live.
  FreeLookCamera* liveCamera() const;
  const std::vector<FreeLookCamera*>& live() const { return live_; }

  void add(FreeLookCamera& c);
  void remove(FreeLookCamera& c);

 private:
  std::vector<FreeLookCamera*> live_;
  std::uint64_t seq_ = 0;
};

/// Drives the Camera on its own object from the rig.
class CameraBrain : public Component {
 public:
  /// The free-look camera shown at the last after-frame, or nullptr.
  FreeLookCamera* activeCamera() const { return active_.get(); }

  void onCreate() override;
  void onAfterFrame() override;

 private:
  Ref<Camera> camera_;
  CameraRig* rig_ = nullptr;
  Ref<FreeLookCamera> active_;
  float ownFarClip_ = 0;
  float ownFieldOfView_ = 0;
  bool driving_ = false;  // a free-look camera drove the camera at the last after-frame
};

void registerCameraTypes(TypeRegistry& types);

}  // namespace motorua
