/*
 * Applies each option straight to the mixer, the renderer, the light or the local player's bike.
 * The bike is looked up again on each call, so SetMode and Respawn warn and change nothing while
 * there is none.
 */
#include "shell/OptionsMenu.h"

#include <string>

#include "bike/MotoController.h"
#include "controls/MobileController0.h"
#include "platform/core/World.h"
#include "platform/render/RenderWorld.h"
#include "session/PlayerSpawner.h"

namespace motorua {

void OptionsMenu::SetVolume(float volume) {
  mixer->setFloat("Volume", volume);
}

void OptionsMenu::setQuality(int level) {
  world().systemOrAdd<RenderWorld>().setQualityLevel(level);
}

void OptionsMenu::high() {
  setQuality(0);
}

void OptionsMenu::Med() {
  setQuality(1);
}

void OptionsMenu::low() {
  setQuality(2);
}

void OptionsMenu::SetShadows(bool isOn) {
  light->shadows = isOn ? LightShadows::Soft : LightShadows::None;
}

void OptionsMenu::SetMode(bool isJoystick) {
  // Before the local bike exists (or after it went) there are no driving controls to switch.
  MotoController* bike = MotoController::Owner(world()).get();
  MobileController0* controls =
      bike ? bike->gameObject().getComponent<MobileController0>() : nullptr;
  if (!controls) {
    log().warning("OptionsMenu: no local bike to switch the controls of");
    return;
  }
  controls->ChangeControllerMode(isJoystick);
}

void OptionsMenu::Respawn(int at) {
  MotoController* bike = MotoController::Owner(world()).get();
  if (!bike) {
    log().warning("OptionsMenu: no local bike to move");
    return;
  }
  // The list is held by reference and filled from the tagged objects only while it is empty, so an
  // index keeps its meaning between calls.
  auto& points = SpawnPoints::of(world());
  if (points.empty())
    for (GameObject* g : world().findAllWithTag("Spawner")) points.emplace_back(g);
  // The range test comes before the indexing, and an empty entry is refused too: with 3 points, -1
  // and 3 both stop here.
  if (at < 0 || at >= static_cast<int>(points.size()) || !points[static_cast<size_t>(at)]) {
    log().warning("OptionsMenu: no spawn point " + std::to_string(at));
    return;
  }
  bike->transform().setPosition(points[static_cast<size_t>(at)]->transform().position());
}

}  // namespace motorua
