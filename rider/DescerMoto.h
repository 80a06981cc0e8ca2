#pragma once
// Walk mode, the scene object tagged "DescerDaMoto": switches the local rider between riding
// and walking. Play starts on foot: 2.5 s into the scene the rider gets off and the walker
// appears at `SpawnTPC`, or beside the bike in a scene that names none; later the get-off key
// (shown by the bike's crash state once the bike has stood still) and the get-on key (shown
// while the walker stands in the bike's get-on zone) switch back and forth. While walking the
// bike is parked: kinematic, its controller off, its kickstand down and its rider hidden.
// Nothing here is replicated.

#include "platform/core/GameObject.h"
#include "platform/core/Reflect.h"
#include "rider/WalkModeState.h"

namespace motorua {

class MotoController;
class MotoStatus;
class Rigidbody;
class Transform;

class DescerMoto : public WalkModeState {
 public:
  // Scene references.
  Ref<GameObject>
      CanvasControles;  // the driving controls; the bike's own "DrivingControls" when unset
  Ref<GameObject> MainCamera;
  Ref<GameObject> DeliveryCanvas;  // optional: a scene without deliveries has none
  Ref<GameObject> OficinaCanvas;   // optional: a scene without a garage has none
  Ref<GameObject> TpcUIMainCanvas, TpcUIMainMOBILE;  // the walker's controls
  Ref<Transform> SpawnTPC;       // where the first walker appears; beside the bike when unset
  Ref<GameObject> LoadingImage;  // hidden when the first walker appears

  // Found on the local player's bike once 2.5 s have passed.
  Ref<GameObject> motoActual;
  Ref<Transform> skin;  // the rider on the bike
  Ref<Rigidbody> skinRB;
  Ref<MotoController> controladorDaMoto;
  Ref<MotoStatus> dadosdaMoto;
  Ref<Transform> DescerDaMotoTrigger;  // the get-on zone
  Ref<Transform> canvasLander;         // hidden while walking
  Ref<Transform> buttomLegacy;         // shown while walking
  Ref<GameObject> tpcObject;           // a scene walker to copy when the bike names none

  // Runtime state (instantiateTPC is inherited: the rider is on foot or about to be).
  Ref<GameObject> newTPC;  // the walker
  bool fistSpawning = true;
  float DelayToReferenceObjects = 0;  // s; stops at 5
  float delayStart = 0;               // s; stops at 3
  bool instantiated = false;

  void GetOffMotoA();
  void GetOffMotoB();
  void GetOnMotto();

  void reflect(Reflector& r) override;
  void onFrame() override;

 private:
  void createWalker();
  bool lookUp();
};

}  // namespace motorua
