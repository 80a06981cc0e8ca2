#pragma once
// A collectible helmet. While the local player's bike is in its zone a collect button shows;
// pressing it stores the helmet as collected on the device and removes it for good.

#include <string>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

namespace motorua {

class ColetavelMotoComBotao : public Component {
 public:
  std::string chaveID = "ChaveMoto1";  // the helmet's key in the preference store (1 = collected)
  Ref<GameObject> botaoColetarUI;      // optional: the collect button
  bool podeColetar = false;            // the local bike is in the zone

  /// Collects the helmet while the bike is in the zone.
  void Coletar();

  void reflect(Reflector& r) override;
  void onCreate() override;
  void onTriggerEnter(Collider& other) override;
  void onTriggerExit(Collider& other) override;
  void onDestroy() override;

 private:
  bool isLocalBike(const Collider& c) const;
  void stopListening();
};

}  // namespace motorua
