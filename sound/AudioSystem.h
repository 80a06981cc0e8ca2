#pragma once
// The bike's networked engine sound, on every bike. Its owner turns the throttle, cut and
// wheelie buttons into three replicated flags; every copy, the owner's too, starts and stops
// the bike's four clips from those flags, so every player hears every bike accelerate, slow
// down, idle and hit the limiter. While the rider is thrown off the bike is silent.

#include "bike/CrashState.h"
#include "controls/MobileButtonHandler.h"
#include "platform/audio/AudioSource.h"
#include "platform/net/NetworkBehaviour.h"

namespace motorua {

class AudioSystem : public NetworkBehaviour {
 public:
  Ref<AudioSource> acelerando;  // accelerating, while the throttle flag holds
  Ref<AudioSource> reduzindo;   // slowing down, once, when the throttle is let go (no loop)
  Ref<AudioSource> parado;      // idle
  Ref<AudioSource> corte;       // rev-limiter cut
  Ref<MobileButtonHandler> forwardBtn, corteBtn, wheelieBtn;

  // Replicated, written by the owner only when they change, in this order.
  NetVar<bool> isFPressed{this, false};  // throttle: the forward or the wheelie button held
  NetVar<bool> isCPressed{this, false};  // the cut button held
  NetVar<bool> temp{this, false};        // idle wanted: none of cut, accelerating, slowing plays

  Ref<CrashState> mt;  // the bike's crash state, on this object or its nearest ancestor

  void reflect(Reflector& r) override;
  void onCreate() override;
  void onFrame() override;

 private:
  void ownerFlags();
  void clips();
};

}  // namespace motorua
