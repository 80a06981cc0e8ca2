/*
 * Turns JSON text into a graph of lanes that traffic can follow, and converts between a distance
 * along a lane and a place in the world. load reads a file and hands its text to parse, which
 * checks and copies nodes, lanes and crossings before build derives the lights, the outgoing
 * lists, the road lanes and the curved paths. pointAt and project read those derived paths, so
 * they need a graph that build has completed. Callers get the graph as shared and const, and one
 * World hands out the same copy again.
 */
#include "platform/traffic/LaneGraph.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <sstream>
#include <unordered_map>

#include "platform/core/Json.h"
#include "platform/core/World.h"

namespace motorua {

namespace {

/// A lane end within this distance of a crossing's centre belongs to it (the city's stop
/// lines lie a few metres out from the centre).
constexpr float kCrossingReach = 12;
// A turn ends up with nine points: the start, seven on the curve and the end.
constexpr int kCurveSegments = 8;

Vec3 flat(Vec3 v) {
  return {v.x, 0, v.z};
}

Result<Vec3> vec3(const Json& j, const std::string& where) {
  if (!j.isArray() || j.items().size() != 3) return Error{where + ": expected [x, y, z]"};
  Vec3 v;
  for (int i = 0; i < 3; ++i) {
    const Json& c = j.items()[static_cast<size_t>(i)];
    if (!c.isNumber() || !std::isfinite(c.asNumber())) return Error{where + ": not a number"};
    v[i] = static_cast<float>(c.asNumber());
  }
  return v;
}

// A missing key arrives as null and gets the same error as a wrong value, so callers can pass the
// result of find straight in. With a count of 0 no index is accepted.
Result<int> index(const Json* j, size_t count, const std::string& where) {
  if (!j || !j->isInteger() || j->asInteger() < 0 || static_cast<size_t>(j->asInteger()) >= count)
    return Error{where + ": not an index below " + std::to_string(count)};
  return static_cast<int>(j->asInteger());
}

// Cache held by the World, keyed by id; it shares ownership of each graph with the callers.
struct Graphs : WorldSystem {
  explicit Graphs(World&) {}
  std::unordered_map<std::string, std::shared_ptr<const LaneGraph>> loaded;
};

}  // namespace

// Nodes are read before lanes and lanes before crossings, because each index is checked against
// the list already filled. The first error ends the reading, so a half-read graph is never
// returned.
Result<std::shared_ptr<const LaneGraph>> LaneGraph::parse(std::string_view text,
                                                          std::string_view file) {
  std::string f(file);
  auto doc = Json::parse(text);
  if (!doc) return Error{f + ": " + doc.error()};
  auto g = std::make_shared<LaneGraph>();
  const Json* nodes = doc->find("nodes");
  const Json* lanes = doc->find("lanes");
  const Json* crossings = doc->find("intersections");
  if (!nodes || !lanes || !nodes->isArray() || !lanes->isArray())
    return Error{f + ": needs \"nodes\" and \"lanes\" lists"};
  for (size_t i = 0; i < nodes->items().size(); ++i) {
    auto v = vec3(nodes->items()[i], f + ": nodes[" + std::to_string(i) + "]");
    if (!v) return Error{v.error()};
    g->nodes_.push_back(*v);
  }
  for (size_t i = 0; i < lanes->items().size(); ++i) {
    const Json& l = lanes->items()[i];
    std::string where = f + ": lanes[" + std::to_string(i) + "]";
    auto from = index(l.find("from"), g->nodes_.size(), where + ".from");
    if (!from) return Error{from.error()};
    auto to = index(l.find("to"), g->nodes_.size(), where + ".to");
    if (!to) return Error{to.error()};
    const Json* speed = l.find("speed");
    if (!speed || !speed->isNumber() || !(speed->asNumber() > 0))
      return Error{where + ".speed: a speed above 0 km/h"};
    if (distance(g->nodes_[size_t(*from)], g->nodes_[size_t(*to)]) < 0.01f)
      return Error{where + ": a lane of zero length"};
    TrafficLane lane;
    lane.from = *from;
    lane.to = *to;
    lane.speedKmh = static_cast<float>(speed->asNumber());
    g->lanes_.push_back(std::move(lane));
  }
  // The crossings are optional: without them each lane counts as a road lane and has no light.
  if (crossings && crossings->isArray()) {
    for (size_t i = 0; i < crossings->items().size(); ++i) {
      const Json& c = crossings->items()[i];
      std::string where = f + ": intersections[" + std::to_string(i) + "]";
      const Json* pos = c.find("position");
      auto p = pos ? vec3(*pos, where + ".position") : Result<Vec3>(Error{where + ": no position"});
      if (!p) return Error{p.error()};
      TrafficCrossing crossing;
      crossing.position = *p;
      const Json* phases = c.find("phases");
      if (phases && phases->isArray()) {
        if (phases->items().size() > 2) return Error{where + ".phases: at most two"};
        for (size_t k = 0; k < phases->items().size(); ++k)
          for (const Json& lane : phases->items()[k].items()) {
            auto li = index(&lane, g->lanes_.size(), where + ".phases");
            if (!li) return Error{li.error()};
            crossing.phases[k].push_back(*li);
          }
      }
      g->crossings_.push_back(std::move(crossing));
    }
  }
  g->build();
  return std::shared_ptr<const LaneGraph>(std::move(g));
}

// Only a graph that parsed is cached. After a failure the next call reads the file again.
Result<std::shared_ptr<const LaneGraph>> LaneGraph::load(World& world, std::string_view id) {
  auto& cache = world.systemOrAdd<Graphs>().loaded;
  if (auto it = cache.find(std::string(id)); it != cache.end()) return it->second;
  // The id becomes part of a path, so this test comes before the file is opened.
  if (id.empty() || id.find("..") != std::string_view::npos)
    return Error{"traffic \"" + std::string(id) + "\": not a content name"};
  std::string file = "traffic/" + std::string(id) + ".json";
  std::ifstream in(world.options().contentRoot + "/" + file, std::ios::binary);
  if (!in) return Error{file + ": cannot be read"};
  std::ostringstream s;
  s << in.rdbuf();
  auto g = parse(s.str(), file);
  if (g) cache[std::string(id)] = *g;
  return g;
}

void LaneGraph::build() {
  outgoing_.assign(nodes_.size(), {});
  // A lane gets its light by being listed in a phase. If it is listed more than once, the last
  // entry read wins.
  for (size_t c = 0; c < crossings_.size(); ++c)
    for (int k = 0; k < 2; ++k)
      for (int li : crossings_[c].phases[k]) {
        lanes_[size_t(li)].light = static_cast<int>(c);
        lanes_[size_t(li)].phase = k;
      }
  // A lane with both ends by one crossing runs through it.
  auto crossingNear = [&](Vec3 p) {
    // The lowest index wins when a point is within reach of two crossings; -1 means none. Height
    // is left out of the distance.
    for (size_t c = 0; c < crossings_.size(); ++c)
      if (distance(flat(p), flat(crossings_[c].position)) < kCrossingReach) return int(c);
    return -1;
  };
  // One direction per node, taken from the road lanes; where several share a node the last one
  // stays. A node without such a lane keeps a zero vector, which makes turn 0 below and the lane
  // through the crossing straight.
  std::vector<Vec3> arriving(nodes_.size()), leaving(nodes_.size());
  for (size_t i = 0; i < lanes_.size(); ++i) {
    TrafficLane& l = lanes_[i];
    Vec3 a = nodes_[size_t(l.from)], b = nodes_[size_t(l.to)];
    int ca = crossingNear(a);
    if (ca >= 0 && ca == crossingNear(b)) l.crossing = ca;
    outgoing_[size_t(l.from)].push_back(int(i));
    if (l.crossing < 0) {
      roadLanes_.push_back(int(i));
      Vec3 d = flat(b - a).normalized();
      arriving[size_t(l.to)] = d;
      leaving[size_t(l.from)] = d;
    }
  }
  // A second pass, since a curve needs the directions of road lanes that may come later in the
  // list than the lane itself.
  for (TrafficLane& l : lanes_) {
    Vec3 a = nodes_[size_t(l.from)], b = nodes_[size_t(l.to)];
    l.points = {a};
    Vec3 din = arriving[size_t(l.from)], dout = leaving[size_t(l.to)];
    // For two flat unit vectors this is the sine of the angle between them, so 0.1 is just under 6
    // degrees. Below that the two lines are nearly parallel, they meet far away or nowhere, and
    // the division by turn would blow up.
    float turn = din.x * dout.z - din.z * dout.x;
    if (l.crossing >= 0 && std::fabs(turn) > 0.1f) {
      // A turn: a quadratic curve whose control point is where the arriving and the leaving
      // lines meet, so the path leaves and joins the roads along them.
      Vec3 ab = b - a;
      // Example: from (0,0,0) arriving along +z to (10,0,10) leaving along +x, turn is -1 and the
      // numerator -10, so t is 10 and the control point lies at (0,0,10), the corner.
      float t = (ab.x * dout.z - ab.z * dout.x) / turn;
      Vec3 ctl = a + din * t;
      ctl.y = (a.y + b.y) / 2;
      for (int k = 1; k < kCurveSegments; ++k) {
        float u = float(k) / kCurveSegments;
        l.points.push_back(a * ((1 - u) * (1 - u)) + ctl * (2 * u * (1 - u)) + b * (u * u));
      }
    }
    l.points.push_back(b);
    // along has one entry per point, and its last entry is the lane's length; pointAt and project
    // use both lists with the same index.
    l.along = {0};
    for (size_t k = 1; k < l.points.size(); ++k)
      l.along.push_back(l.along.back() + distance(l.points[k - 1], l.points[k]));
    l.length = l.along.back();
  }
}

// Finds the segment that holds s and interpolates in it. With along {0, 4, 10} and s = 7 the
// search stops at k = 2 and u is 0.5. The search also stops at the last segment, so an s past the
// end gives the end point.
Vec3 LaneGraph::pointAt(int lane, float s, Vec3* direction) const {
  const TrafficLane& l = lanes_[size_t(lane)];
  size_t k = 1;
  while (k + 1 < l.points.size() && l.along[k] < s) ++k;
  Vec3 a = l.points[k - 1], b = l.points[k];
  float seg = l.along[k] - l.along[k - 1];
  float u = seg > 0 ? std::clamp((s - l.along[k - 1]) / seg, 0.0f, 1.0f) : 0;
  if (direction) *direction = (b - a).normalized();
  return a + (b - a) * u;
}

// Tries each segment and keeps the nearest point; on a tie the earlier segment stays. The nearness
// is measured flat, but the returned distance comes from along, which includes height, so it can
// be passed to pointAt.
float LaneGraph::project(int lane, Vec3 p, float* offLane) const {
  const TrafficLane& l = lanes_[size_t(lane)];
  float best = 0, bestDist = std::numeric_limits<float>::infinity();
  for (size_t k = 1; k < l.points.size(); ++k) {
    Vec3 a = flat(l.points[k - 1]), b = flat(l.points[k]), ab = b - a;
    float len2 = dot(ab, ab);
    float u = len2 > 0 ? std::clamp(dot(flat(p) - a, ab) / len2, 0.0f, 1.0f) : 0;
    float d = distance(flat(p), a + ab * u);
    if (d < bestDist) {
      bestDist = d;
      best = l.along[k - 1] + (l.along[k] - l.along[k - 1]) * u;
    }
  }
  if (offLane) *offLane = bestDist;
  return best;
}

}  // namespace motorua
