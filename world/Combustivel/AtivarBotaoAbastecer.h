#pragma once
// A gas station's trigger zone: shows the refuel button of a bike that rides in and hides it
// when the bike leaves. Only this device's own bikes count: another player's copy keeps its
// HUD to itself.

#include <string>

#include "platform/core/Component.h"

namespace motorua {

class AtivarBotaoAbastecer : public Component {
 public:
  static constexpr const char* kButtonPath = "CanvasGasolina/BotaoAbastecer";

  std::string tagMoto = "Moto";  // tag of the colliders that count as bikes

  void reflect(Reflector& r) override { r.field("tagMoto", tagMoto); }
  void onTriggerEnter(Collider& other) override;
  void onTriggerExit(Collider& other) override;

 private:
  void show(Collider& other, bool on);
};

}  // namespace motorua
