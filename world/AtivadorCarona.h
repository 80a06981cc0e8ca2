#pragma once
// Shows and hides the passenger on the local player's bike. The passenger is a model on the
// bike, shown on this device only. An active AtivadorCarona shows it once (again after
// DesativarBool); an active DesativadorCarona hides it every frame. Both find the bike
// themselves, so buttons may call them on objects that never ran a frame.

#include "bike/MotoController.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

namespace motorua {

/// The bike lookup both share: while unset, the local player's bike, so this device's
/// passenger rides its own bike and never another player's.
class CaronaBikeLookup : public Component {
 public:
  Ref<GameObject> player;              // the bike, found at run time
  Ref<MotoController> motoController;  // its controller

 protected:
  /// False while there is no local bike.
  bool find();
};

class AtivadorCarona : public CaronaBikeLookup {
 public:
  bool activated = false;  // this activator has shown the passenger

  /// Shows the passenger.
  void AtivarCarona();
  /// Lets the activator show the passenger again in its next frame.
  void DesativarBool() { activated = false; }
  /// After a fall: shows the passenger again if this activator had shown it.
  void AtivarCaronaPósQueda();

  void reflect(Reflector& r) override { r.field("activated", activated); }
  void onFrame() override;
};

class DesativadorCarona : public CaronaBikeLookup {
 public:
  /// Hides the passenger.
  void DesativarCarona();

  void onFrame() override;
};

}  // namespace motorua
