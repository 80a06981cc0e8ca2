#pragma once
// A physics object's stop sound, played once each time it comes to rest.

#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"
#include "platform/physics/Physics.h"

namespace motorua {

class ObjectSound : public Component {
 public:
  Ref<AudioSource> objectAudioSource;
  Ref<Rigidbody> objectRigidbody;
  float velocityThreshold = 0.1f;      // m/s at or below which the object is at rest
  float objectStopSoundVolume = 0.5f;  // 0 ... 1
  bool isObjectStopped = false;

  void reflect(Reflector& r) override;
  void onFrame() override;
};

}  // namespace motorua
