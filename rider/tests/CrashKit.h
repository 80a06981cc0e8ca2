#pragma once
// The crash tests' layer over the game kit: devices on the test track with the real chase
// camera on the main camera (the crash points it at the ragdoll), and handles on a bike's crash
// parts.

#include "controls/MotoCamera.h"
#include "controls/MotoPerfectMouseLook.h"
#include "platform/ui/Ui.h"
#include "rider/MotoStatus.h"
#include "testkit/game/GameKit.h"

namespace motorua::test {

/// The test track with the chase camera of the game and nothing standing in for it.
inline DeviceSetup crashSetup(std::string contentRoot = MOTORUA_CONTENT_DIR) {
  DeviceSetup s = gameSetup("TestTrack", false);
  s.contentRoot = std::move(contentRoot);
  s.prepare = [](World& w) {
    GameObject* cam = w.findWithTag("MainCamera");
    if (!cam) throw KitError("no main camera on the test track");
    cam->addComponent<MotoPerfectMouseLook>().autoRotate = true;
    cam->addComponent<MotoCamera>();
  };
  return s;
}

inline MotoCamera& chaseOf(GameDevice& d) {
  return *d.world->findObjectOfType<MotoCamera>();
}

/// The parts of one copy of a bike.
struct BikeParts {
  GameObject* root = nullptr;
  MotoController* moto = nullptr;
  MotoStatus* status = nullptr;
  MotoAnimController* rider = nullptr;
  explicit BikeParts(GameObject& bike)
      : root(&bike),
        moto(bike.getComponent<MotoController>()),
        status(bike.getComponent<MotoStatus>()),
        rider(bike.getComponentInChildren<MotoAnimController>(true)) {}
};

/// A host and a client on the crash set-up.
class CrashSession : public BikeSession {
 protected:
  CrashSession() { session.setup = crashSetup(); }
  Ui& ui(GameDevice& d) { return d.world->systemOrAdd<Ui>(); }
};

}  // namespace motorua::test
