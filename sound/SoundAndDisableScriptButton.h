#pragma once
// Plays a clip while its interface element is held down, again each time it ends (a horn).

#include <memory>
#include <string>

#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"
#include "platform/ui/PointerHandler.h"

namespace motorua {

class SoundAndDisableScriptButton : public Component, public PointerHandler {
 public:
  Ref<AudioSource> audioSource;
  std::string audioClip;  // clip path under content/
  bool isPressed = false;

  void reflect(Reflector& r) override;
  void onStart() override;
  void onFrame() override;
  void onPointerDown(const PointerEvent&) override { isPressed = true; }
  void onPointerUp(const PointerEvent&) override { isPressed = false; }

 private:
  std::shared_ptr<const AudioClip> clip_;
};

}  // namespace motorua
