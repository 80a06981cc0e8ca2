#pragma once
// The police-chase reset: puts the player's bike back at a fixed point of the city and makes
// the four police vehicles again at their start points.

#include <array>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/math/Vec.h"

namespace motorua {

class Reespawner : public Component {
 public:
  static constexpr Vec3 kResetPoint{-170.14f, -1.34f, -111.455f};

  Ref<Transform> player;  // found: the local player's bike, once 5 s have passed
  Ref<GameObject> police1, police2, police3, police4;  // found: the police vehicles by tag
  TemplateRef Police1, Police2, Police3, Police4;      // the police vehicle templates
  Ref<Transform> Police1Position, Police2Position, Police3Position, Police4Position;
  float delayToGetPlayer = 0;  // seconds counted toward the bike lookup

  void ResetPosition();

  void reflect(Reflector& r) override;
  void onFrame() override;

 private:
  std::array<Ref<GameObject>*, 4> police() { return {&police1, &police2, &police3, &police4}; }
};

}  // namespace motorua
