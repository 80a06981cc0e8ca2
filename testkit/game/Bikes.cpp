#include "testkit/game/Bikes.h"

#include "registry/GameTypes.h"
#ifdef MOTORUA_HAS_ADS
#include "platform/ads/MobileAds.h"
#include "platform/ads/ScriptedAdsBackend.h"
#endif

namespace motorua::test {

DeviceSetup gameSetup(std::string scene, bool standIns) {
  DeviceSetup s;
  s.scene = std::move(scene);
  s.types = registerGameTypes;
  if (standIns)
    s.prepare = [](World& w) {
      w.createObject("Console").addComponent<RecordingChat>();
      if (GameObject* cam = w.findWithTag("MainCamera")) cam->addComponent<TestChaseCamera>();
    };
  return s;
}

DeviceSetup soloGameSetup(bool standIns) {
  DeviceSetup s = gameSetup("Game", standIns);
  // Copied out first, because the assignment below replaces the hook that the new one still has to
  // call.
  auto standInsPrepare = s.prepare;
  s.prepare = [standInsPrepare](World& w) {
    w.prefs().setInt("Mode", 2);
    if (standInsPrepare) standInsPrepare(w);
  };
  return s;
}

void writeRiderContent(const ContentDir& dir) {
  ContentDir::mirror(dir);
  dir.write("templates/RiderMoto.json", R"({"template": "Moto"})");
}

DeviceSetup riderSetup(const ContentDir& dir, double frameDelta) {
  DeviceSetup s = gameSetup();
  // Only the path is kept, so `dir` must outlive the devices made from this setup.
  s.contentRoot = dir.path();
  s.frameDelta = frameDelta;
  return s;
}

void useScriptedAds(World& world) {
#ifdef MOTORUA_HAS_ADS
  world.systemOrAdd<MobileAds>().setBackend(
      std::make_unique<ScriptedAdsBackend>(std::make_shared<AdScript>()));
#else
  (void)world;
#endif
}

GameDevice::GameDevice(const DeviceSetup& setup) : Device(setup) {
  useScriptedAds(*world);
  chat = world->findObjectOfType<RecordingChat>();
  camera = world->findObjectOfType<TestChaseCamera>(true);
}

ManualGearShift& GameDevice::hud() const {
  GameObject* go = world->findWithTag("UI/UIMarcha");
  ManualGearShift* hud = go ? go->getComponent<ManualGearShift>() : nullptr;
  if (!hud) throw KitError("no gear HUD in the scene");
  return *hud;
}

std::vector<MotoController*> GameDevice::bikes() const {
  std::vector<MotoController*> out;
  // A bike counts as gone when either its component or its whole object is destroyed, so both are
  // checked.
  for (auto* m : world->findObjectsOfType<MotoController>(true))
    if (!m->isDestroyed() && !m->gameObject().isDestroyed()) out.push_back(m);
  return out;
}

MotoController* GameDevice::bikeOwnedBy(std::uint64_t client) const {
  for (auto* m : bikes())
    if (m->ownerClientId() == client) return m;
  return nullptr;
}

MotoController& spawnBike(Device& host, std::uint64_t owner, Vec3 position, Quat rotation,
                          std::string_view templ) {
  GameObject& go = spawnOn(host, templ, owner, position, rotation, true);
  auto* m = go.getComponent<MotoController>();
  if (!m) throw KitError(std::string(templ) + " has no MotoController");
  return *m;
}

void setInput(MotoController& m, const BikeInput& in) {
  m.customAccelerationAxis = in.accel;
  m.rawCustomAccelerationAxis.set(in.accel);
  m.customSteerAxis = in.steer;
  m.customLeanAxis.set(in.lean);
  m.wheelieInput = in.wheelie;
  m.stoppieInput = in.stoppie;
}

void pin(MotoController& m) {
  for (auto* rb : m.gameObject().getComponentsInChildren<Rigidbody>(true)) rb->setKinematic(true);
}

void ride(World& world, MotoController& m, double seconds, const BikeInput& in,
          const std::function<bool()>& stop) {
  // The small margin absorbs rounding in the summed frame times: 0.5 s at 1/60 is 30 frames, and a
  // clock a hair short of the end would otherwise run a 31st.
  double end = world.time() + seconds - 1e-9;
  while (world.time() < end) {
    setInput(m, in);
    world.frame();
    if (stop && stop()) return;
  }
}

bool speedUpTo(World& world, MotoController& m, float speed, double maxSeconds) {
  double end = world.time() + maxSeconds;
  while (world.time() < end) {
    if (m.GetSpeed() >= speed) return true;
    // Sets only the acceleration; steer, lean, wheelie and stoppie go back to their defaults each
    // frame.
    setInput(m, {2});
    world.frame();
  }
  return false;
}

void untilStep(World& world, const std::function<void()>& before) {
  std::uint64_t n = world.stepCount();
  // A frame shorter than a physics step may run none, so `before` can be called several times. The
  // loop ends only when the count moves, so the world must be stepping physics.
  while (world.stepCount() == n) {
    if (before) before();
    world.frame();
  }
}

void SpeedPin::onFrame() {
  // Replaces the whole velocity, so sideways and falling motion are dropped too; does nothing
  // until `body` is set.
  if (Rigidbody* b = body.get()) b->setVelocity(b->transform().forward() * forwardSpeed);
}

RiderParts::RiderParts(GameObject& bike) {
  // A part the bike lacks stays null; rider(), and with it find and bone, needs `anim`.
  moto = bike.getComponent<MotoController>();
  status = bike.getComponent<CrashState>();
  anim = bike.getComponentInChildren<MotoAnimController>(true);
  ik = bike.getComponentInChildren<MotoProceduralIKHandler>(true);
}

Transform& RiderParts::find(const char* path) const {
  Transform* t = rider().transform().find(path);
  if (!t) throw MissingReference(std::string("no ") + path + " under the rider");
  return *t;
}

Transform* RiderParts::findIn(Transform& t, std::string_view name) {
  // Depth first, starting with `t` itself: of several equal names, the first in child order wins.
  if (t.gameObject().name() == name) return &t;
  for (Transform* c : t.children())
    if (Transform* f = findIn(*c, name)) return f;
  return nullptr;
}

}  // namespace motorua::test
