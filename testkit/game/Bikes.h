#pragma once
// The game layer of the test kit: devices on a game scene knowing every game type, a bike per
// player, the bike's input written as the driving controls write it, and handles on the rider.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "bike/ChaseCamera.h"
#include "bike/ChatPanel.h"
#include "bike/CrashState.h"
#include "bike/HandController.h"
#include "bike/ManualGearShift.h"
#include "bike/MotoAnimController.h"
#include "bike/MotoController.h"
#include "bike/MotoProceduralIKHandler.h"
#include "bike/MotoSuspensionManager.h"
#include "bike/RiderCounterSteerLean.h"
#include "platform/input/Input.h"
#include "platform/physics/Physics.h"
#include "testkit/Content.h"
#include "testkit/Session.h"

namespace motorua::test {

/// Keeps every chat line the bike writes.
class RecordingChat : public ChatPanel {
 public:
  std::vector<std::string> lines;
  void MessageAppend(std::string_view line) override { lines.emplace_back(line); }
};

/// The chase camera as the bike sees it: the bike sets its target, nothing moves it.
class TestChaseCamera : public ChaseCamera {};

/// A device on `scene` knowing every game type. With `standIns`, a recording chat panel and a
/// test chase camera stand where the driving controls put theirs in the game.
DeviceSetup gameSetup(std::string scene = "TestTrack", bool standIns = true);

/// The game scene as the menu's solo choice leaves it ("Mode" 2): its room connection hosts on
/// the loopback address and the spawner brings the bike.
DeviceSetup soloGameSetup(bool standIns = false);

/// The game's content mirrored into `dir`, plus "templates/RiderMoto.json": the default bike, for
/// the rider's tests.
void writeRiderContent(const ContentDir& dir);
/// gameSetup() on `dir` written by writeRiderContent.
DeviceSetup riderSetup(const ContentDir& dir, double frameDelta = 1.0 / 60);

/// Gives `world`'s ads SDK scripted answers (every ad fills), so a scene with ads never asks an
/// ad server. GameDevice does it for its World; tests that build a World on a shipped scene call
/// it before the first frame.
void useScriptedAds(World& world);

/// One device in the game: a Device with the stand-ins found and the bike's helpers.
class GameDevice : public Device {
 public:
  explicit GameDevice(const DeviceSetup& setup = gameSetup());

  RecordingChat* chat = nullptr;      // with the stand-ins only
  TestChaseCamera* camera = nullptr;  // with the stand-ins only

  Input& input() { return world->systemOrAdd<Input>(); }
  /// The gear HUD of the scene ("UI/UIMarcha").
  ManualGearShift& hud() const;
  /// The bikes alive on this device.
  std::vector<MotoController*> bikes() const;
  MotoController* bikeOwnedBy(std::uint64_t client) const;
};

/// A bike from `templ` spawned by this device (the host) for `owner`, as a player object.
MotoController& spawnBike(Device& host, std::uint64_t owner, Vec3 position = {0, 0.3f, 0},
                          Quat rotation = Quat::identity(), std::string_view templ = "Moto");

/// What the driving controls hand the bike each frame.
struct BikeInput {
  float accel = 0;  // -1 brake ... +1 throttle; the joystick layout reaches +2
  float steer = 0;  // -1 left ... +1 right
  float lean = 0;
  bool wheelie = false;
  bool stoppie = false;
};
/// Writes the input fields as the driving controls do: the acceleration into the field and,
/// published, into the replicated value.
void setInput(MotoController& m, const BikeInput& in);
/// Every rigid body of the bike becomes kinematic: it stays where the test puts it.
void pin(MotoController& m);

/// Frames of `world` for `seconds` of game time, writing `in` before each; `stop`, checked after
/// each frame, ends the ride early.
void ride(World& world, MotoController& m, double seconds, const BikeInput& in,
          const std::function<bool()>& stop = nullptr);
/// Full throttle (the joystick layout's +2) until the speed is reached; false on timeout.
bool speedUpTo(World& world, MotoController& m, float speed, double maxSeconds = 10);
/// Frames until one more physics step has run; `before` runs before each frame.
void untilStep(World& world, const std::function<void()>& before = nullptr);

/// Holds the bike's body at a set forward speed, so the rider reads an exact speed. Created
/// before the bike, it runs before the rider in every frame.
class SpeedPin : public Component {
 public:
  Ref<Rigidbody> body;
  float forwardSpeed = 0;
  void onFrame() override;
};

/// The parts of one copy of a rider bike.
struct RiderParts {
  MotoController* moto = nullptr;
  CrashState* status = nullptr;
  MotoAnimController* anim = nullptr;
  MotoProceduralIKHandler* ik = nullptr;

  explicit RiderParts(GameObject& bike);
  GameObject& rider() const { return anim->gameObject(); }
  /// The transform at `path` under the rider; throws MissingReference when there is none.
  Transform& find(const char* path) const;
  /// A bone anywhere under the rider, by name.
  Transform& bone(std::string_view name) const { return *findIn(rider().transform(), name); }
  static Transform* findIn(Transform& t, std::string_view name);
  Transform& chestTarget() const { return find("Rig/Targets/ChestTarget"); }
  Transform& headTarget() const { return find("Rig/Targets/HeadTarget"); }
};

}  // namespace motorua::test
