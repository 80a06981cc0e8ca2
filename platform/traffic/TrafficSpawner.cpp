/*
 * Keeps a limited number of vehicles driving on the lane graph around an anchor object. Each
 * physics step advances the light clock, drops slots whose object is gone, drives or takes away
 * the active vehicles, and then may try to spawn one. A slot ties a vehicle to its lane, its next
 * lane, its speed and the crossing it holds; slots taken off the road stay pooled for reuse.
 * Crossings are shared through an arm and a count per crossing, so a slot that holds one has to
 * give it back through leaveCrossing before it is pooled or erased.
 */
#include "platform/traffic/TrafficSpawner.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Random.h"
#include "platform/core/TypeRegistry.h"
#include "platform/core/World.h"
#include "platform/math/Scalar.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderWorld.h"
#include "platform/traffic/TrafficVehicle.h"

namespace motorua {

namespace {

constexpr const char* kVehicleTag = "TrafficVehicle";
constexpr int kSpawnAttempts = 8;
constexpr float kOffLaneLimit = 8;          // a vehicle knocked this far off its lane is taken away
constexpr float kScreenMargin = 0.2f;       // share of the screen width counted as in view
constexpr float kSteer = 8;                 // yaw rate per radian of heading error, 1/s
constexpr float kMaxYawRate = 3;            // rad/s
constexpr float kHeightGain = 0.5f;         // share of the height error closed per step
constexpr float kLeastDeceleration = 0.5f;  // m/s^2, whatever a template says

Vec3 flat(Vec3 v) {
  return {v.x, 0, v.z};
}
float flatDistance(Vec3 a, Vec3 b) {
  return flat(a - b).length();
}
/// The highest speed from which the room left can still be braked down to `end`.
float within(float room, float end, float deceleration) {
  // Braking from v to end takes (v^2 - end^2) / (2 * deceleration) metres, solved here for v. With
  // 16 m of room, end 6 and deceleration 2 it gives sqrt(36 + 64) = 10 m/s. Negative room counts
  // as 0 and gives end itself.
  return std::sqrt(end * end + 2 * deceleration * std::max(0.0f, room));
}

}  // namespace

void registerTrafficTypes(TypeRegistry& types) {
  types.add<TrafficSpawner>("TrafficSpawner");
  types.add<TrafficVehicle>("TrafficVehicle");
}

void TrafficSpawner::reflect(Reflector& r) {
  r.field("lanes", lanes);
  r.field("anchor", anchor);
  r.field("vehicleTemplates", vehicleTemplates);
  r.field("maxVehicles", maxVehicles);
  r.field("spawnMinDistance", spawnMinDistance);
  r.field("spawnMaxDistance", spawnMaxDistance);
  r.field("despawnDistance", despawnDistance);
  r.field("spawnInterval", spawnInterval);
  r.field("spawnClearance", spawnClearance);
  r.field("greenSeconds", greenSeconds);
  r.field("amberSeconds", amberSeconds);
  r.field("stopGap", stopGap);
  r.field("seed", seed);
}

// If the graph cannot be loaded, graph_ stays empty: the physics step then returns at once and
// lightFor answers None.
void TrafficSpawner::onCreate() {
  auto g = LaneGraph::load(world(), lanes);
  if (!g) {
    log().error("Traffic: " + g.error());
    return;
  }
  graph_ = *g;
  // An arm of -1 means that nobody is in the crossing; otherwise it is the node from which the
  // vehicles inside came.
  crossingArm_.assign(graph_->crossings().size(), -1);
  crossingCount_.assign(graph_->crossings().size(), 0);
  // Its own numbers: switching traffic on never changes what the World's draws give the game.
  rng_ = seed != 0 ? static_cast<std::uint64_t>(seed) : Random::kDefaultSeed;
  // A negative maxVehicles would become a huge size in the cast, hence the lower bound of 0.
  slots_.reserve(static_cast<size_t>(std::max(0, maxVehicles)));
  candidates_.reserve(graph_->roadLanes().size());
}

std::uint64_t TrafficSpawner::draw() {
  return splitMix64(rng_);
}

float TrafficSpawner::draw01() {
  // The top 24 bits fit a float exactly, so the result runs from 0 up to but not including 1.
  return static_cast<float>(draw() >> 40) / static_cast<float>(1ull << 24);
}

std::vector<TrafficVehicle*> TrafficSpawner::vehicles() const {
  std::vector<TrafficVehicle*> out;
  for (const Slot& s : slots_)
    if (!s.pooled && s.object && s.object->activeInHierarchy()) out.push_back(s.vehicle);
  return out;
}

// A pooled slot keeps its old lane number, so it has to be skipped here.
int TrafficSpawner::laneOf(const TrafficVehicle& v) const {
  for (const Slot& s : slots_)
    if (s.vehicle == &v && !s.pooled) return s.lane;
  return -1;
}

// One full cycle is two phases, each green and then amber, while the other phase is red. With 10 s
// green and 3 s amber, crossing 2 at clock 0 has t = 14: phase 1 is green since 1 s and phase 0 is
// red. At clock 10, t is 24 and phase 1 shows amber.
TrafficLight TrafficSpawner::lightFor(int lane) const {
  if (!graph_ || lane < 0) return TrafficLight::None;
  const TrafficLane& l = graph_->lanes()[size_t(lane)];
  if (l.light < 0) return TrafficLight::None;
  // The lower bound keeps the divisor of fmod above 0 when both times are 0.
  double phaseLength = std::max(0.1f, greenSeconds + amberSeconds);
  // Each crossing runs its own offset, so that the whole city does not switch at once.
  double t = std::fmod(clock_ + l.light * 7.0, 2 * phaseLength);
  int green = t < phaseLength ? 0 : 1;
  if (l.phase != green) return TrafficLight::Red;
  return t - green * phaseLength < greenSeconds ? TrafficLight::Green : TrafficLight::Amber;
}

// Tests a point one metre above p. Without a main camera nothing counts as in view, and without a
// RenderWorld a 1280 by 720 screen is assumed.
bool TrafficSpawner::inView(Vec3 p) const {
  const Camera* cam = Camera::main(world());
  if (!cam) return false;
  const RenderWorld* rw = world().system<RenderWorld>();
  int w = rw ? rw->screenWidth() : 1280, h = rw ? rw->screenHeight() : 720;
  Vec3 sp = cam->worldToScreenPoint(p + Vec3{0, 1, 0}, w, h);
  if (sp.z <= 0 || sp.z > cam->farClipPlane) return false;
  float m = kScreenMargin * static_cast<float>(w);
  return sp.x > -m && sp.x < static_cast<float>(w) + m && sp.y > -m &&
         sp.y < static_cast<float>(h) + m;
}

// While the anchor is missing or inactive, found is false and the last known position is returned.
Vec3 TrafficSpawner::anchorPosition(bool& found) {
  if (!anchor_) anchor_ = world().find(anchor);
  found = anchor_ && anchor_->activeInHierarchy();
  if (found) lastAnchor_ = anchor_->transform().position();
  return lastAnchor_;
}

void TrafficSpawner::onPhysicsStep() {
  if (!graph_) return;
  float dt = static_cast<float>(world().fixedDeltaTime());
  clock_ += dt;
  // Vehicles destroyed from outside leave their slots.
  for (Slot& s : slots_)
    if (!s.object) leaveCrossing(s);
  // The loop above has to run first: erasing a slot that still holds a crossing would leave its
  // count raised and keep the other arms out.
  std::erase_if(slots_, [](const Slot& s) { return !s.object; });

  bool found = false;
  Vec3 a = anchorPosition(found);
  for (Slot& s : slots_) {
    if (s.pooled || !s.object->activeInHierarchy()) continue;  // hidden from outside: left alone
    if (found && flatDistance(s.object->transform().position(), a) > despawnDistance) {
      despawn(s);
      continue;
    }
    drive(s, dt);
  }
  if (found && clock_ >= nextSpawn_) {
    // The next time is set whether or not the attempt succeeds, so a failed spawn also waits a
    // full interval.
    nextSpawn_ = clock_ + spawnInterval;
    trySpawn();
  }
}

// Returns -1 at a dead end, which drive takes as a reason to stop before the lane's end.
int TrafficSpawner::pickNext(int lane) {
  const auto& outs = graph_->outgoing(graph_->lanes()[size_t(lane)].to);
  if (outs.empty()) return -1;
  return outs[draw() % outs.size()];
}

void TrafficSpawner::trySpawn() {
  int onRoad = 0;
  for (const Slot& s : slots_) onRoad += s.pooled ? 0 : 1;
  if (onRoad >= maxVehicles || vehicleTemplates.empty()) return;
  const LaneGraph& g = *graph_;
  candidates_.clear();
  for (int li : g.roadLanes()) {
    const TrafficLane& l = g.lanes()[size_t(li)];
    float d = flatDistance(g.pointAt(li, l.length / 2), lastAnchor_);
    // A coarse filter: no point of a lane is farther from its middle than half its length. A 100 m
    // lane whose middle is 180 m away may come as near as 130 m, so it stays a candidate for a
    // maximum of 150. The point drawn later is checked exactly.
    if (d + l.length / 2 >= spawnMinDistance && d - l.length / 2 <= spawnMaxDistance)
      candidates_.push_back(li);
  }
  if (candidates_.empty()) return;
  for (int attempt = 0; attempt < kSpawnAttempts; ++attempt) {
    int li = candidates_[draw() % candidates_.size()];
    float s = draw01() * g.lanes()[size_t(li)].length;
    Vec3 p = g.pointAt(li, s);
    float d = flatDistance(p, lastAnchor_);
    if (d < spawnMinDistance || d > spawnMaxDistance || inView(p)) continue;
    bool clear = true;
    for (const Slot& o : slots_)
      if (!o.pooled && o.object &&
          flatDistance(o.object->transform().position(), p) < spawnClearance)
        clear = false;
    if (clear && spawnAt(li, s)) return;
  }
}

// Reuses a pooled vehicle if there is one and creates an object only otherwise. Returns false when
// the template cannot be instantiated or lacks what drive needs, and the caller then tries another
// place.
bool TrafficSpawner::spawnAt(int lane, float s) {
  const LaneGraph& g = *graph_;
  size_t t = draw() % vehicleTemplates.size();
  Vec3 dir;
  Vec3 p = g.pointAt(lane, s, &dir);
  Quat rot = Quat::lookRotation(flat(dir).normalized());
  Slot* slot = nullptr;
  // Takes a pooled slot of the drawn template if there is one, else the first pooled slot, so the
  // vehicle that appears may come from another template than the one drawn.
  for (Slot& o : slots_)
    if (o.pooled && (!slot || o.templateIndex == t)) slot = &o;
  if (!slot) {
    auto made = world().instantiate(vehicleTemplates[t], p, rot, &gameObject());
    if (!made) {
      log().error("Traffic: " + made.error());
      return false;
    }
    GameObject* go = *made;
    auto* v = go->getComponent<TrafficVehicle>();
    if (!v || !v->body_) {
      log().error("Traffic: " + vehicleTemplates[t].id + " has no TrafficVehicle with a Rigidbody");
      world().destroy(*go);
      return false;
    }
    go->setTag(kVehicleTag);
    v->spawner_ = this;
    slots_.push_back({go, v, t, false});
    slot = &slots_.back();
  }
  GameObject& go = *slot->object;
  TrafficVehicle& v = *slot->vehicle;
  // The pose is set before the object is made active, so a reused vehicle does not become active
  // at the place where it was taken away.
  go.transform().setPositionAndRotation(p + Vec3{0, v.rideHeight, 0}, rot);
  go.setActive(true);
  slot->pooled = false;
  slot->lane = lane;
  slot->s = s;
  slot->next = pickNext(lane);
  slot->holding = -1;
  // Starts at half the lane's speed: 50 km/h with a factor of 1 gives about 6.9 m/s.
  slot->speed = g.lanes()[size_t(lane)].speedKmh / 3.6f * v.speedFactor * 0.5f;
  v.body_->setVelocity(flat(dir).normalized() * slot->speed);
  v.body_->setAngularVelocity({});
  return true;
}

void TrafficSpawner::despawn(Slot& slot) {
  leaveCrossing(slot);
  slot.pooled = true;
  slot.object->setActive(false);
}

// Vehicles from the same arriving node may follow each other in; those from another node wait
// until the crossing is empty. A slot that already holds the crossing may go on through it.
bool TrafficSpawner::mayEnter(const Slot& slot, int crossingLane) const {
  const TrafficLane& l = graph_->lanes()[size_t(crossingLane)];
  if (slot.holding == l.crossing) return true;
  int arm = crossingArm_[size_t(l.crossing)];
  return arm < 0 || arm == l.from;
}

// Does nothing for a slot that holds no crossing, so it can be called freely. The last vehicle to
// leave clears the arm and opens the crossing to the others.
void TrafficSpawner::leaveCrossing(Slot& slot) {
  if (slot.holding < 0) return;
  auto c = static_cast<size_t>(slot.holding);
  if (--crossingCount_[c] <= 0) {
    crossingCount_[c] = 0;
    crossingArm_[c] = -1;
  }
  slot.holding = -1;
}

// Returns infinity when nothing is ahead. For 12 m between centres, two 4 m vehicles and a stopGap
// of 2, the room is 6 m; behind a standing vehicle a deceleration of 3 then allows 6 m/s.
float TrafficSpawner::limitAhead(const Slot& slot, float remaining) const {
  // The closest vehicle ahead on this lane or the next one.
  const TrafficVehicle& v = *slot.vehicle;
  float limit = kInfinity;
  for (const Slot& o : slots_) {
    if (&o == &slot || o.pooled || !o.object || !o.object->activeInHierarchy()) continue;
    float d = -1;
    if (o.lane == slot.lane && o.s > slot.s)
      d = o.s - slot.s;
    else if (o.lane == slot.next && slot.next >= 0)
      d = remaining + o.s;
    if (d < 0) continue;
    float room = d - (v.length + o.vehicle->length) / 2 - stopGap;
    limit = std::min(limit, within(room, o.speed, std::max(v.deceleration, kLeastDeceleration)));
  }
  return limit;
}

// Runs in a fixed order: find the place on the lane, change lanes, gather the lowest speed limit
// in vmax, then steer. Each limit is combined by min, so a later one can only lower it.
void TrafficSpawner::drive(Slot& slot, float dt) {
  TrafficVehicle& v = *slot.vehicle;
  Rigidbody* rb = v.body_.get();
  if (!rb) return;
  const LaneGraph& g = *graph_;
  Vec3 pos = rb->position();
  float off = 0;
  slot.s = g.project(slot.lane, pos, &off);
  // Onto the next lane at the end of this one; into a crossing only while no other arm is in it.
  while (slot.next >= 0 && slot.s >= g.lanes()[size_t(slot.lane)].length - 0.05f) {
    int n = slot.next;
    const TrafficLane& next = g.lanes()[size_t(n)];
    if (next.crossing >= 0) {
      // A refused vehicle stays on its lane; the stop rule below then finds no room left and
      // brings its limit to 0.
      if (!mayEnter(slot, n)) break;
      // Counts the vehicle once per crossing, even if its path there has several lanes.
      if (slot.holding != next.crossing) {
        leaveCrossing(slot);
        auto c = static_cast<size_t>(next.crossing);
        crossingArm_[c] = next.from;
        ++crossingCount_[c];
        slot.holding = next.crossing;
      }
    } else {
      leaveCrossing(slot);
    }
    slot.lane = n;
    slot.next = pickNext(n);
    slot.s = g.project(n, pos, &off);
  }
  Vec3 laneDir;
  Vec3 onLane = g.pointAt(slot.lane, slot.s, &laneDir);
  if (off > kOffLaneLimit && !inView(pos)) {
    despawn(slot);
    return;
  }

  // Speed: the lane's limit, slowed for the next lane, a stop line, what is ahead.
  const TrafficLane& lane = g.lanes()[size_t(slot.lane)];
  // Above 0 whatever the vehicle says, since braking distances below divide by it.
  float dec = std::max(v.deceleration, kLeastDeceleration);
  float remaining = lane.length - slot.s;
  float vmax = lane.speedKmh / 3.6f * v.speedFactor;
  if (slot.next >= 0) {
    const TrafficLane& next = g.lanes()[size_t(slot.next)];
    // Slows early enough to reach the next lane's speed at the point where that lane begins.
    vmax = std::min(vmax, within(remaining, next.speedKmh / 3.6f * v.speedFactor, dec));
    if (next.crossing >= 0) {
      float room = remaining - v.length / 2 - stopGap;
      TrafficLight light = lightFor(slot.lane);
      // On amber it stops only if it can: at 10 m/s and a deceleration of 4 braking takes 12.5 m,
      // so it stops with 15 m of room and drives on with 10. A green light is not enough while
      // another arm is in the crossing.
      bool stop = light == TrafficLight::Red || !mayEnter(slot, slot.next) ||
                  (light == TrafficLight::Amber && room > slot.speed * slot.speed / (2 * dec));
      if (stop) vmax = std::min(vmax, within(room, 0, dec));
    }
  } else {
    vmax = std::min(vmax, within(remaining - v.length / 2, 0, dec));
  }
  vmax = std::min(vmax, limitAhead(slot, remaining));

  // Where the path goes: the point on it one step on (so a vehicle off its lane heads back to
  // it), and a few metres ahead for looking; both spill into the next lane.
  auto along = [&](float ahead, Vec3* d) {
    return slot.s + ahead <= lane.length || slot.next < 0
               ? g.pointAt(slot.lane, slot.s + ahead, d)
               : g.pointAt(slot.next, slot.s + ahead - lane.length, d);
  };
  Vec3 tangent;
  // At least 5 cm ahead, so that a standing vehicle still has a direction. If the point coincides
  // with the position, the lane's direction is used.
  Vec3 dir = flat(along(std::max(slot.speed * dt, 0.05f), &tangent) - pos).normalized();
  if (dir == Vec3{}) dir = flat(laneDir).normalized();
  // At low speed the target is so close that a small sideways offset would turn dir far from the
  // lane, so the vehicle faces along the path instead.
  Vec3 heading = slot.speed > 0.5f ? dir : flat(tangent).normalized();
  float look = std::clamp(3 + slot.speed * 0.6f, 3.0f, 15.0f);
  Vec3 view = flat(along(look, nullptr) - pos).normalized();
  if (view == Vec3{}) view = dir;

  // Anything else in the way: the bike, a fallen rider, a car pushed across the road.
  float reach = std::min(30.0f, slot.speed * slot.speed / (2 * dec) + 6);
  // The body rides rideHeight above the lane, so this puts the ray sensorHeight above it, starting
  // 5 cm beyond half the vehicle's length.
  Vec3 origin = pos + Vec3{0, v.sensorHeight - v.rideHeight, 0} + view * (v.length / 2 + 0.05f);
  // Every layer: the bikes keep their colliders out of the default rays' way.
  if (auto hit = PhysicsWorld::of(world()).raycast(origin, view, reach, Layers::AllLayers)) {
    Collider* c = hit->collider.get();
    bool own = hit->rigidbody.get() == rb;
    if (c && !own && !c->gameObject().compareTag("Ground"))
      vmax = std::min(vmax, within(hit->distance - stopGap, 0, dec));
  }

  // Braking may use twice the deceleration that the limits were planned with, which leaves a
  // reserve when something appears suddenly. min and max keep the speed from overshooting vmax.
  if (slot.speed < vmax)
    slot.speed = std::min(vmax, slot.speed + v.acceleration * dt);
  else
    slot.speed = std::max(vmax, slot.speed - 2 * dec * dt);

  Vec3 vel = dir * slot.speed;
  float height = onLane.y + v.rideHeight;
  // Closes half the height error in one step: 0.1 m too low with dt 0.02 gives 2.5 m/s, which is
  // 0.05 m per step.
  vel.y = std::clamp((height - pos.y) * kHeightGain / dt, -5.0f, 5.0f);
  rb->setVelocity(vel);
  Vec3 facing = flat(rb->rotation() * Vec3::forward()).normalized();
  float err = signedAngle(facing, heading, Vec3::up()) * kDegToRad;
  // An error of 0.1 rad gives 0.8 rad/s; the cap is reached at 0.375 rad, about 21 degrees.
  rb->setAngularVelocity({0, std::clamp(err * kSteer, -kMaxYawRate, kMaxYawRate), 0});
}

}  // namespace motorua
