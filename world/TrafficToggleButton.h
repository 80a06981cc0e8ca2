#pragma once
// The player's traffic on/off control: remembers the choice under "trafficOn" (1 on, anything
// else off), creates or destroys the traffic set-up instance and shows or hides the vehicles.

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Graphic.h"

namespace motorua {

class TrafficToggleButton : public Component {
 public:
  TemplateRef spawnerPrefab;       // the traffic set-up template
  Ref<Transform> spawnerParent;    // optional parent of the instance; the scene root when unset
  Ref<GameObject> vehiclesParent;  // optional holder of all vehicles; else the tag lookup
  Ref<Text> label;                 // optional caption
  Ref<GameObject> checkMark;       // optional on-mark

  bool trafficOn() const { return trafficOn_; }
  GameObject* spawnerInstance() const { return spawnerInstance_.get(); }

  void reflect(Reflector& r) override;
  void onCreate() override;
  void OnClickToggle();

 private:
  void createInstance();
  void showVehicles(bool on);
  void refresh();

  Ref<GameObject> spawnerInstance_;
  bool trafficOn_ = false;
};

}  // namespace motorua
