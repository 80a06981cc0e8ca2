#include "rider/DescerMoto.h"

#include "bike/MotoController.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/physics/Physics.h"
#include "rider/MotoStatus.h"

namespace motorua {

namespace {
// Where later walkers appear beside the bike, in world axes however it is turned.
constexpr Vec3 kBesideTheBike{1.5f, 0.5f, 0};
// The bike is lifted this much each time a walker appears.
constexpr float kLift = 0.078f;
// Hides or shows an optional scene object.
void showIf(GameObject* go, bool on) {
  if (go) go->setActive(on);
}
}  // namespace

void DescerMoto::reflect(Reflector& r) {
  r.field("CanvasControles", CanvasControles);
  r.field("MainCamera", MainCamera);
  r.field("DeliveryCanvas", DeliveryCanvas);
  r.field("OficinaCanvas", OficinaCanvas);
  r.field("TpcUIMainCanvas", TpcUIMainCanvas);
  r.field("TpcUIMainMOBILE", TpcUIMainMOBILE);
  r.field("SpawnTPC", SpawnTPC);
  r.field("LoadingImage", LoadingImage);
}

void DescerMoto::onFrame() {
  const float dt = float(world().deltaTime());
  // 1. The walker asked for by the last get-off appears.
  if (instantiateTPC && !instantiated) createWalker();
  // 2. The lookups, from 2.5 s until 5 s, and on past that while the bike has not come (a slow
  // join to a room): the start on foot waits for it rather than failing every frame.
  if (DelayToReferenceObjects < 5 || !motoActual) {
    if (DelayToReferenceObjects < 5) DelayToReferenceObjects += dt;
    if (DelayToReferenceObjects > 2.5f && !lookUp()) return;  // no bike yet: wait
  }
  // 3. Play starts on foot: both halves of the get-off run on every frame from 2.5 s to 3 s.
  if (delayStart < 3) {
    delayStart += dt;
    if (delayStart > 2.5f) {
      GetOffMotoA();
      GetOffMotoB();
    }
  }
}

// The local player's bike, not merely the first one tagged "Moto": with other players in the
// room that could be theirs, and walk mode would park their copy while ours rode on.
bool DescerMoto::lookUp() {
  if (!motoActual) {
    Ref<MotoController> owner = MotoController::Owner(world());
    if (!owner) return false;
    GameObject& bike = owner->gameObject();
    motoActual = &bike;
    controladorDaMoto = owner.get();
    dadosdaMoto = bike.getComponent<MotoStatus>();
    skinRB = bike.getComponent<Rigidbody>();
    auto child = [&](const char* name) -> Transform* {
      GameObject* c = bike.findChild(name);
      return c ? &c->transform() : nullptr;
    };
    skin = child("skin");
    DescerDaMotoTrigger = child("DescerDaMotoTrigger");
    canvasLander = child("canvaslander");
    buttomLegacy = child("Button (Legacy) (1)");
    // The driving controls ride with the bike in this game.
    if (!CanvasControles) CanvasControles = bike.findChild("DrivingControls");
  }
  if (!controladorDaMoto->ThirdPersonController && !tpcObject)
    tpcObject = world().findWithTag("TPC");
  return true;
}

void DescerMoto::createWalker() {
  Transform& bike = motoActual->transform();
  Vec3 at;
  // A scene whose bikes start at one of several spawn points has no single place beside the
  // bike to name: without `SpawnTPC` the first walker appears beside the bike too.
  if (fistSpawning && SpawnTPC) {
    at = SpawnTPC->position();
  } else {
    at = bike.position() + kBesideTheBike;
  }
  if (fistSpawning) {
    fistSpawning = false;
    LoadingImage->setActive(false);
  }
  const TemplateRef& walker = controladorDaMoto->ThirdPersonController;
  Result<GameObject*> made =
      walker ? world().instantiate(walker, at, bike.rotation()) : world().instantiate(*tpcObject);
  if (!made) throw MissingReference("the walker: " + made.error());
  newTPC = made.value();
  if (!walker) newTPC->transform().setPositionAndRotation(at, bike.rotation());
  instantiated = true;
  controladorDaMoto->setEnabled(false);
  bike.setPosition(bike.position() + Vec3{0, kLift, 0});
}

void DescerMoto::GetOffMotoA() {
  CanvasControles->setActive(false);
  MainCamera->setActive(false);
  showIf(DeliveryCanvas.get(), false);
  showIf(OficinaCanvas.get(), false);
  skin->gameObject().setActive(false);
  skinRB->setKinematic(true);
  DescerDaMotoTrigger->gameObject().setActive(true);
}

void DescerMoto::GetOffMotoB() {
  TpcUIMainCanvas->setActive(true);
  TpcUIMainMOBILE->setActive(true);
  instantiateTPC = true;
  canvasLander->gameObject().setActive(false);
  buttomLegacy->gameObject().setActive(true);
  dadosdaMoto->Descanso->setActive(true);
}

void DescerMoto::GetOnMotto() {
  skin->gameObject().setActive(true);
  skinRB->setKinematic(false);
  controladorDaMoto->setEnabled(true);
  CanvasControles->setActive(true);
  MainCamera->setActive(true);
  showIf(DeliveryCanvas.get(), true);
  showIf(OficinaCanvas.get(), true);
  canvasLander->gameObject().setActive(true);
  buttomLegacy->gameObject().setActive(false);
  DescerDaMotoTrigger->gameObject().setActive(false);
  TpcUIMainCanvas->setActive(false);
  TpcUIMainMOBILE->setActive(false);
  instantiateTPC = false;
  instantiated = false;
  // The get-on key goes with getting on: the walker leaving with it raises no exit the key
  // could still be waiting for, and a key left up would put the rider on from anywhere.
  dadosdaMoto->ActiveSubida = false;
  dadosdaMoto->DesactivateSubirKey();
  if (newTPC) world().destroy(*newTPC);
  newTPC.reset();
  dadosdaMoto->Descanso->setActive(false);
}

}  // namespace motorua
