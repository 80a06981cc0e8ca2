/*
 * Passes one TypeRegistry through the registration function of each library compiled into the
 * build. A library takes part when its MOTORUA_HAS_ macro is defined, and the same macro guards
 * both its include and its call, so a build without the library needs neither its header nor its
 * symbol. The platform libraries register first and the game's own follow, in a fixed order.
 */
#include "registry/GameTypes.h"

#ifdef MOTORUA_HAS_ANIM
#include "platform/anim/AnimSystem.h"
#endif
#ifdef MOTORUA_HAS_AUDIO
#include "platform/audio/AudioWorld.h"
#endif
#ifdef MOTORUA_HAS_NET
#include "platform/net/NetworkManager.h"
#endif
#ifdef MOTORUA_HAS_PHYSICS
#include "platform/physics/Physics.h"
#endif
#ifdef MOTORUA_HAS_RENDER
#include "platform/render/RenderWorld.h"
#endif
#ifdef MOTORUA_HAS_UI
#include "platform/ui/UiTypes.h"
#endif
#ifdef MOTORUA_HAS_CAMERA
#include "platform/camera/FreeLookCamera.h"
#endif
#ifdef MOTORUA_HAS_WALKER
#include "platform/walker/ThirdPersonWalker.h"
#endif
#ifdef MOTORUA_HAS_TRAFFIC
#include "platform/traffic/TrafficSpawner.h"
#endif
#ifdef MOTORUA_HAS_BIKE
#include "bike/BikeTypes.h"
#endif
#ifdef MOTORUA_HAS_CONTROLS
#include "controls/ControlsTypes.h"
#endif
#ifdef MOTORUA_HAS_RIDER
#include "rider/RiderTypes.h"
#endif
#ifdef MOTORUA_HAS_SESSION
#include "session/SessionTypes.h"
#endif
#ifdef MOTORUA_HAS_GARAGE
#include "garage/GarageTypes.h"
#endif
#ifdef MOTORUA_HAS_WORLD
#include "world/WorldTypes.h"
#endif
#ifdef MOTORUA_HAS_SOUND
#include "sound/SoundTypes.h"
#endif
#ifdef MOTORUA_HAS_SHELL
#include "shell/ShellTypes.h"
#endif
#ifdef MOTORUA_HAS_ADS
#include "ads/AdsTypes.h"
#endif

namespace motorua {

// The preprocessor settles the list, so a target's defines decide which types it knows: with only
// MOTORUA_HAS_BIKE defined, the body is the single call registerBikeTypes(types). With none
// defined nothing is registered, and the cast to void at the end keeps the parameter from counting
// as unused.
void registerGameTypes(TypeRegistry& types) {
#ifdef MOTORUA_HAS_ANIM
  registerAnimTypes(types);
#endif
#ifdef MOTORUA_HAS_AUDIO
  registerAudioTypes(types);
#endif
#ifdef MOTORUA_HAS_NET
  registerNetTypes(types);
#endif
#ifdef MOTORUA_HAS_PHYSICS
  registerPhysicsTypes(types);
#endif
#ifdef MOTORUA_HAS_RENDER
  registerRenderTypes(types);
#endif
#ifdef MOTORUA_HAS_UI
  registerUiTypes(types);
#endif
#ifdef MOTORUA_HAS_CAMERA
  registerCameraTypes(types);
#endif
#ifdef MOTORUA_HAS_WALKER
  registerWalkerTypes(types);
#endif
#ifdef MOTORUA_HAS_TRAFFIC
  registerTrafficTypes(types);
#endif
#ifdef MOTORUA_HAS_BIKE
  registerBikeTypes(types);
#endif
#ifdef MOTORUA_HAS_CONTROLS
  registerControlsTypes(types);
#endif
#ifdef MOTORUA_HAS_RIDER
  registerRiderTypes(types);
#endif
#ifdef MOTORUA_HAS_SESSION
  registerSessionTypes(types);
#endif
#ifdef MOTORUA_HAS_GARAGE
  registerGarageTypes(types);
#endif
#ifdef MOTORUA_HAS_WORLD
  registerWorldTypes(types);
#endif
#ifdef MOTORUA_HAS_SOUND
  registerSoundTypes(types);
#endif
#ifdef MOTORUA_HAS_SHELL
  registerShellTypes(types);
#endif
#ifdef MOTORUA_HAS_ADS
  registerAdsTypes(types);
#endif
  (void)types;
}

}  // namespace motorua
