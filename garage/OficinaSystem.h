#pragma once
// The scene's garage spot: shows the enter button while the local bike is close and its rider
// on it, and handles the garage's enter, back and exit buttons.

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

namespace motorua {

class MotoStatus;
class World;

class OficinaSystem : public Component {
 public:
  static constexpr float kEnterDistance = 3.0f;  // m from the spot within which one may enter

  Ref<GameObject> enterOficinaBtn;                // the enter button
  Ref<GameObject> oficinaPlace;                   // where the bike stands inside, and its heading
  Ref<GameObject> ControllerCanvas;               // the scene's driving HUD
  Ref<GameObject> oficinaCanvas;                  // the garage canvas with its menus
  std::vector<Ref<GameObject>> objsToDeactivate;  // hidden while the player is inside
  Ref<MotoStatus> mt;                             // the local bike's crash state

  /// The scene's garage (the first one created while none is alive).
  static Ref<OficinaSystem> Instance(World& world);

  /// true: enter (the enter button); false: from a slot's parts back to the slot list.
  void EnterOficina(bool value);
  /// Sets the garage flag; false leaves the garage (the exit button).
  void SairOficina(bool value);
  /// The enter button's rule: the local bike within 3 m, outside, its rider on it.
  bool mayEnter();

  void reflect(Reflector& r) override;
  void onCreate() override;
  void onFrame() override;
};

}  // namespace motorua
