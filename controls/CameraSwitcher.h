#pragma once
// Cycles the scene's free-look cameras by priority, then a plain camera with the main camera
// off, then back to the first free-look camera.

#include <vector>

#include "platform/camera/FreeLookCamera.h"
#include "platform/core/Component.h"

namespace motorua {

class Camera;

class CameraSwitcher : public Component {
 public:
  std::vector<Ref<FreeLookCamera>> cameras;  // in cycle order
  Ref<Camera> FirstCamera;                   // the plain camera, the last stop of the cycle
  Ref<Camera> MainCamera;                    // the camera tagged "MainCamera", taken at creation
  int currentActiveCameraIndex = 0;          // 0 ... n; n shows FirstCamera

  void SwitchCameras();
  /// Priority 10 to free-look camera `index`, 0 to all others.
  void SetActiveCamera(int index);

  void reflect(Reflector& r) override;
  void onCreate() override;
};

}  // namespace motorua
