#pragma once
// The crash state on the root of every player bike. The owner's copy tests for a crash every
// frame (nose pitched too far, too large a change of speed between frames, too fast a turn)
// and sets the replicated flag; every copy lays the bike down, throws a ragdoll of the rider
// and points the owner's cameras at it on the crash edge, and undoes it all on the recovery
// edge. The rider's respawn clears the flag.

#include <cstdint>
#include <optional>
#include <string_view>

#include "bike/CrashState.h"
#include "bike/DeliveryState.h"
#include "bike/MotoController.h"
#include "platform/core/Reflect.h"
#include "platform/core/Routine.h"
#include "platform/math/Quat.h"
#include "rider/WalkModeState.h"

namespace motorua {

class MotoStatus : public CrashState {
 public:
  // Tuning.
  float AngleLimit = 87;       // degrees of nose pitch above which the owner crashes
  float impactThreshold = 0;   // m/s of speed change between two frames above which it crashes
  float angularThreshold = 0;  // degrees per second of turn rate above which it crashes
  float safeTime = 0;          // seconds left in which nothing is tested; 5 after a recovery
  TemplateRef ragdollPrefab;   // the rider's ragdoll, thrown on a crash
  TemplateRef bagPrefab;       // a loose delivery bag with a rigid body
  Ref<GameObject> inactiveColliders;  // optional: what the fallen bike lies on; off while riding
  Ref<GameObject> Descanso;           // the kickstand model, shown while the rider walks

  // Found at creation and start.
  Ref<MotoController> motoController;
  Ref<Rigidbody> rb;
  Ref<DeliveryState> d;           // the bike's delivery bag, if it carries one
  Ref<WalkModeState> descerMoto;  // the scene's walk mode, if it has one

  // Runtime state.
  bool prevDislodged = false;  // the flag as the last edge check saw it
  float wheelieAngle = 0;      // degrees the nose points above or below the horizon
  float lastSpeed = 0;         // m/s on the previous tested frame
  std::optional<Quat> lastV;   // the bike's rotation on the previous tested frame
  float speedToGetoff = 0;     // m/s this frame, for the get-off prompt
  float delayToShowUI = 0;     // s the bike has stood below 1 m/s while the prompt ran

  // Walk mode's keys, on the HUD object tagged "ChaveDescerUI" (looked up while unset, again
  // only once the scene's tagged objects changed).
  Ref<Transform> chaveUIDescerParent, chaveUISubirParent;
  Ref<GameObject> chaveUIDescerChild;  // "Chave": the get-off key
  Ref<GameObject> chaveUISubirChild;   // "ChaveB": the get-on key
  Ref<GameObject> descerMotoObject;    // the walk-mode object, tagged "DescerDaMoto"
  bool ActiveSubida = false;           // the walker stands in the get-on zone
  Ref<GameObject> InstantiatedBag;

  /// Sets the controller's enabled state 0.25 s later (never cancelled).
  void MotocontrollerToggle(bool toggle);
  /// The get-off prompt: the key shows once the bike has stood still long enough.
  void ActivateDescerKey();
  /// The get-on key shows while the walker stands in the get-on zone.
  void ActivateSubirKey();
  void DesactivateSubirKey();

  void reflect(Reflector& r) override;
  void onCreate() override;
  void onStart() override;
  void onFrame() override;
  void onDestroy() override;

 private:
  Routine toggleRoutine();
  void crashEdge();
  void recoveryEdge();
  void detect(float dt);
  void walkModeKeys();
  bool riderOnFoot() const;
  /// The first active object tagged `tag`; nothing, without a walk of the scene, while the
  /// scene's tagged objects are as they were at the last lookup (`stamp`).
  GameObject* lookUp(std::string_view tag, std::uint64_t& stamp) const;
  void lookUpWalkMode();
  std::uint64_t walkModeStamp_ = ~std::uint64_t{0}, keysStamp_ = ~std::uint64_t{0};
  void setWheelColliders(bool on);
  void retargetCameras(bool crashed);
  /// Runs one step of an edge; a failing step is logged and the next still runs.
  template <class F>
  void step(const char* what, F&& f) {
    world().guarded(what, this, f);
  }
};

}  // namespace motorua
