#pragma once
// The bike's stock engine audio: one looping source whose pitch and volume follow its own bike's
// throttle, gear and speed. Where the engine-sound bridge is present it switches this source
// off, and this keeps computing for a silent source.

#include "bike/MotoController.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"
#include "platform/math/Curve.h"

namespace motorua::RodaxScripts {

class MotoSound : public Component {
 public:
  Ref<AudioSource> audioSource;        // the first source on this object, taken at creation
  Ref<MotoController> motoController;  // the bike this sits on, found at creation
  AnimationCurve engineRPM;            // gear position → pitch offset
  float prevPitch = 0;                 // pitch of the last throttle frame
  float EngineFlow = 1;                // 1/s: easing rate of pitch and volume

  void reflect(Reflector& r) override;
  void onCreate() override;
  void onFrame() override;
};

}  // namespace motorua::RodaxScripts
