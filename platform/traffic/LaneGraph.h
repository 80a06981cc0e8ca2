#pragma once
// The city's lane graph for traffic (content/traffic/<id>.json, made with the city): nodes
// where lanes meet the crossings, one-way lanes between them with a speed limit, and the
// crossings with their two light phases (the lanes arriving on green in each phase). Lanes
// through a crossing are curved from their arriving to their leaving direction.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Result.h"
#include "platform/math/Vec.h"

namespace motorua {

class World;

struct TrafficLane {
  int from = -1, to = -1;    // node indices
  float speedKmh = 0;        // speed limit
  std::vector<Vec3> points;  // the path, `from` first
  std::vector<float> along;  // distance from the start at each point
  float length = 0;
  int crossing = -1;           // lanes through a crossing: its index
  int light = -1, phase = -1;  // lanes arriving at a crossing: its index and their phase
};

struct TrafficCrossing {
  Vec3 position;
  std::vector<int> phases[2];  // arriving lanes with green in each phase
};

class LaneGraph {
 public:
  /// Reads the graph; every index is checked, and a lane of zero length is refused.
  static Result<std::shared_ptr<const LaneGraph>> parse(std::string_view text,
                                                        std::string_view file);
  /// content/traffic/<id>.json, read once per World.
  static Result<std::shared_ptr<const LaneGraph>> load(World& world, std::string_view id);

  const std::vector<Vec3>& nodes() const { return nodes_; }
  const std::vector<TrafficLane>& lanes() const { return lanes_; }
  const std::vector<TrafficCrossing>& crossings() const { return crossings_; }
  /// Lanes leaving each node.
  const std::vector<int>& outgoing(int node) const { return outgoing_[static_cast<size_t>(node)]; }
  /// Lanes along the roads (not through a crossing), where traffic may appear.
  const std::vector<int>& roadLanes() const { return roadLanes_; }

  /// The point `s` metres along the lane (clamped to its ends) and the path's direction there.
  Vec3 pointAt(int lane, float s, Vec3* direction = nullptr) const;
  /// Distance along the lane of the path point nearest `p` (horizontally), and that distance.
  float project(int lane, Vec3 p, float* offLane = nullptr) const;

 private:
  void build();

  std::vector<Vec3> nodes_;
  std::vector<TrafficLane> lanes_;
  std::vector<TrafficCrossing> crossings_;
  std::vector<std::vector<int>> outgoing_;
  std::vector<int> roadLanes_;
};

}  // namespace motorua
