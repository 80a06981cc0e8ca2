/*
 * Shows a free-look camera by raising its priority above the rest, and the plain camera by
 * swapping whole camera objects. The shared index says which stop is current: with three free-look
 * cameras, successive switches take it from 0 to 1, 2, 3 and back to 0.
 */
#include "controls/CameraSwitcher.h"

#include "platform/core/World.h"
#include "platform/render/Camera.h"

namespace motorua {

void CameraSwitcher::reflect(Reflector& r) {
  r.field("cameras", cameras);
  r.field("FirstCamera", FirstCamera);
  r.field("MainCamera", MainCamera);
  r.field("currentActiveCameraIndex", currentActiveCameraIndex);
}

void CameraSwitcher::onCreate() {
  MainCamera = Camera::main(world());
  if (!MainCamera) {
    log().error(
        "MainCamera não encontrada. Certifique-se de que a câmera principal tenha a tag "
        "'MainCamera'.");
    return;
  }
  SetActiveCamera(currentActiveCameraIndex);
  FirstCamera->gameObject().setActive(false);
}

// An index outside the list, such as n, leaves every camera at priority 0.
void CameraSwitcher::SetActiveCamera(int index) {
  for (int i = 0; i < int(cameras.size()); ++i) at(cameras, i)->priority = i == index ? 10 : 0;
}

void CameraSwitcher::SwitchCameras() {
  int n = int(cameras.size());
  int& k = currentActiveCameraIndex;
  if (k < n && k + 1 == n) {
    // The last free-look camera keeps its priority while the plain camera shows.
    MainCamera->gameObject().setActive(false);
    FirstCamera->gameObject().setActive(true);
    k = n;
  } else if (k < n - 1) {
    at(cameras, k)->priority = 0;
    ++k;
    SetActiveCamera(k);
  } else {
    // The plain camera goes off before the main one comes on, so the two are not active together.
    FirstCamera->gameObject().setActive(false);
    MainCamera->gameObject().setActive(true);
    k = 0;
    SetActiveCamera(0);
  }
}

}  // namespace motorua
