#include "tools/citygen/Lanes.h"

#include <array>
#include <vector>

namespace motorua::citygen {

json laneGraph(const Params& p_) {
  // Nodes where each lane meets a crossing: "in" where it arrives, "out" where it leaves.
  // Directions: 0 north (+z), 1 south, 2 east (+x), 3 west.
  std::vector<V3> nodes;
  json lanes = json::array();
  auto nodeAt = [&](V3 p) {
    nodes.push_back(p);
    return static_cast<int>(nodes.size() - 1);
  };
  const double lane = p_.roadWidth / 4, stop = p_.half() + 1;
  std::vector<std::array<int, 4>> in(p_.roadsX * p_.roadsZ), out(p_.roadsX * p_.roadsZ);
  auto cross = [&](int i, int j) { return i * p_.roadsZ + j; };
  auto exists = [&](int i, int j, int d) {
    return d == 0 ? j + 1 < p_.roadsZ : d == 1 ? j > 0 : d == 2 ? i + 1 < p_.roadsX : i > 0;
  };
  for (int i = 0; i < p_.roadsX; ++i)
    for (int j = 0; j < p_.roadsZ; ++j) {
      V3 c{p_.roadX(i), 0, p_.roadZ(j)};
      for (int d = 0; d < 4; ++d) {
        in[cross(i, j)][d] = out[cross(i, j)][d] = -1;
        if (!exists(i, j, d)) continue;
        // Arm d of the crossing: traffic leaving toward d keeps right of the centre line,
        // traffic arriving from d keeps the other side.
        V3 arm = d == 0   ? V3{0, 0, stop}
                 : d == 1 ? V3{0, 0, -stop}
                 : d == 2 ? V3{stop, 0, 0}
                          : V3{-stop, 0, 0};
        V3 right = d == 0   ? V3{lane, 0, 0}
                   : d == 1 ? V3{-lane, 0, 0}
                   : d == 2 ? V3{0, 0, -lane}
                            : V3{0, 0, lane};
        out[cross(i, j)][d] = nodeAt(c + arm + right);
        in[cross(i, j)][d] = nodeAt(c + arm - right);
      }
    }
  auto addLane = [&](int from, int to, double speed) {
    lanes.push_back({{"from", from}, {"to", to}, {"speed", speed}});
    return static_cast<int>(lanes.size() - 1);
  };
  json intersections = json::array();
  std::vector<std::array<int, 4>> arriving(p_.roadsX * p_.roadsZ);
  for (auto& a : arriving) a = {-1, -1, -1, -1};
  for (int i = 0; i < p_.roadsX; ++i)
    for (int j = 0; j < p_.roadsZ; ++j) {
      // Roads: from this crossing's "out" toward north and east to the next crossing's "in".
      if (exists(i, j, 0)) {
        arriving[cross(i, j + 1)][1] =
            addLane(out[cross(i, j)][0], in[cross(i, j + 1)][1], p_.laneSpeed);
        arriving[cross(i, j)][0] =
            addLane(out[cross(i, j + 1)][1], in[cross(i, j)][0], p_.laneSpeed);
      }
      if (exists(i, j, 2)) {
        arriving[cross(i + 1, j)][3] =
            addLane(out[cross(i, j)][2], in[cross(i + 1, j)][3], p_.laneSpeed);
        arriving[cross(i, j)][2] =
            addLane(out[cross(i + 1, j)][3], in[cross(i, j)][2], p_.laneSpeed);
      }
    }
  for (int i = 0; i < p_.roadsX; ++i)
    for (int j = 0; j < p_.roadsZ; ++j) {
      // Through the crossing: from every arm to every other one (no U-turns).
      for (int a = 0; a < 4; ++a)
        for (int b = 0; b < 4; ++b)
          if (a != b && in[cross(i, j)][a] >= 0 && out[cross(i, j)][b] >= 0)
            addLane(in[cross(i, j)][a], out[cross(i, j)][b], p_.turnSpeed);
      json phases = json::array({json::array(), json::array()});
      for (int d = 0; d < 4; ++d)
        if (arriving[cross(i, j)][d] >= 0)
          phases[d < 2 ? 0 : 1].push_back(arriving[cross(i, j)][d]);
      intersections.push_back(
          {{"position", vec({p_.roadX(i), 0, p_.roadZ(j)})}, {"phases", phases}});
    }
  json nodeList = json::array();
  for (V3 n : nodes) nodeList.push_back(vec(n));
  return {{"nodes", nodeList}, {"lanes", lanes}, {"intersections", intersections}};
}

}  // namespace motorua::citygen
