#pragma once
// The bike's get-on zone (its child "DescerDaMotoTrigger", switched on only while walking):
// the walker's colliders (tagged "Animal") entering it show the get-on key, leaving it hide it.

#include "platform/core/GameObject.h"

namespace motorua {

class MotoStatus;

class DescerMotoTrigger : public Component {
 public:
  Ref<GameObject> ActualMoto;  // the bike root
  Ref<MotoStatus> dadosDaMoto;

  void reflect(Reflector& r) override;
  void onCreate() override;
  void onTriggerEnter(Collider& other) override;
  void onTriggerExit(Collider& other) override;
};

}  // namespace motorua
