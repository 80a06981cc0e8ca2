#pragma once
// The traffic set-up: instantiating its template starts traffic around an anchor object found
// at run time by its path (the anchor may be missing or go away: traffic then keeps driving
// and waits for it); destroying the instance destroys every vehicle it made, which are its
// children. Vehicles appear on the roads in a ring around the anchor, out of the main camera's
// view, up to a count, and are pooled once they are farther away than the despawn distance.
// They drive their rigid bodies along the lane graph: keeping their lane, braking for what is
// ahead, stopping at red lights and taking turns through each crossing one arm at a time.
// Vehicles deactivated from outside are left alone. Everything here is local to the device.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/traffic/LaneGraph.h"

namespace motorua {

class TrafficVehicle;

/// The light a lane arriving at a crossing shows.
enum class TrafficLight { None, Green, Amber, Red };

class TrafficSpawner : public Component {
 public:
  std::string lanes = "CityLanes";            // content/traffic/<id>.json
  std::string anchor = "TrafficReference";    // path of the object traffic gathers around
  std::vector<TemplateRef> vehicleTemplates;  // drawn uniformly
  int maxVehicles = 16;                       // vehicles on the road at once
  float spawnMinDistance = 60;                // ring around the anchor where vehicles appear, m
  float spawnMaxDistance = 150;               //
  float despawnDistance = 180;                // vehicles farther from the anchor are pooled, m
  float spawnInterval = 0.25f;                // seconds between attempts to add a vehicle
  float spawnClearance = 15;                  // free road around a new vehicle, m
  float greenSeconds = 15;                    // each phase's green ...
  float amberSeconds = 3;                     // ... then amber; the other phase is red meanwhile
  float stopGap = 1.5f;                       // gap kept to a stop line or an obstacle, m
  int seed = 0;                               // 0 draws one from the World's random numbers

  const LaneGraph* graph() const { return graph_.get(); }
  /// The vehicles on the road (pooled ones not included).
  std::vector<TrafficVehicle*> vehicles() const;
  /// Every vehicle this instance made, pooled or not.
  int madeCount() const { return static_cast<int>(slots_.size()); }
  /// The light at the end of `lane` now.
  TrafficLight lightFor(int lane) const;
  /// The lane a vehicle drives on, or -1.
  int laneOf(const TrafficVehicle& v) const;
  /// True when `p` is on screen for the main camera (with a margin), as spawning tests it.
  bool inView(Vec3 p) const;

  void reflect(Reflector& r) override;
  void onCreate() override;
  void onPhysicsStep() override;

 private:
  struct Slot {
    Ref<GameObject> object;
    TrafficVehicle* vehicle = nullptr;
    size_t templateIndex = 0;
    bool pooled = false;
    int lane = -1, next = -1;
    float s = 0;       // distance along `lane`
    float speed = 0;   // commanded speed, m/s
    int holding = -1;  // crossing this vehicle is inside, -1 outside
  };

  std::uint64_t draw();
  float draw01();
  int pickNext(int lane);
  void trySpawn();
  bool spawnAt(int lane, float s);
  void despawn(Slot& slot);
  void drive(Slot& slot, float dt);
  float limitAhead(const Slot& slot, float room) const;
  void leaveCrossing(Slot& slot);
  bool mayEnter(const Slot& slot, int crossingLane) const;
  Vec3 anchorPosition(bool& found);

  std::shared_ptr<const LaneGraph> graph_;
  std::vector<Slot> slots_;
  std::vector<int> candidates_;                   // reused by trySpawn
  std::vector<int> crossingArm_, crossingCount_;  // per crossing: arm node inside and count
  Ref<GameObject> anchor_;
  Vec3 lastAnchor_;
  double clock_ = 0, nextSpawn_ = 0;
  std::uint64_t rng_ = 0;
};

class TypeRegistry;
void registerTrafficTypes(TypeRegistry& types);

}  // namespace motorua
