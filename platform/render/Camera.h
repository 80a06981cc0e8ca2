#pragma once
// Cameras: every enabled camera on an active object draws, in ascending depth, each over the
// previous one; the main camera is the first enabled camera (in creation order) on an active
// object tagged "MainCamera".

#include "platform/core/Component.h"
#include "platform/math/Color.h"
#include "platform/render/Mat4.h"

namespace motorua {

enum class CameraClear { Skybox, SolidColor, DepthOnly };

class Camera : public Component {
 public:
  void reflect(Reflector& r) override;
  void onCreate() override;
  void onDestroy() override;

  static Camera* main(const World& world);

  float fieldOfView = 60;      // vertical, degrees
  float nearClipPlane = 0.3f;  // metres
  float farClipPlane = 1000;   // metres: objects wholly beyond are not drawn
  float depth = 0;             // draw order: higher depths draw later, on top
  CameraClear clearFlags = CameraClear::Skybox;
  Color backgroundColor{0.19f, 0.30f, 0.47f, 1};

  Mat4 viewMatrix() const;
  Mat4 projectionMatrix(float aspect) const;
  /// Pixel position (origin bottom-left, y up) and distance along the view; z < 0 is behind.
  Vec3 worldToScreenPoint(Vec3 world, int screenWidth, int screenHeight) const;
};

}  // namespace motorua
