#pragma once
// Ground-contact sound and particles while this object's trigger touches a collider tagged
// "Ground" (a bike's tail scraping the road).

#include <string>

#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"
#include "platform/render/ParticleSystem.h"

namespace motorua {

class ColliderSound : public Component {
 public:
  std::string groundSound;  // clip path under content/
  Ref<ParticleSystem> particleSystem;
  Ref<AudioSource> audioSource;  // its own, taken at start
  bool isTouchingGround = false;

  void reflect(Reflector& r) override;
  void onStart() override;
  void onTriggerEnter(Collider& other) override;
  void onTriggerExit(Collider& other) override;
};

}  // namespace motorua
