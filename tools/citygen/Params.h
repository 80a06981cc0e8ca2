#pragma once
// The city generator's parameters (city.json, README.md), read and checked.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Result.h"
#include "tools/citygen/Shapes.h"

namespace motorua::citygen {

struct Params {
  std::uint64_t seed = 0;
  int roadsX = 0, roadsZ = 0;  // road count along each axis (blocks = roads - 1)
  double firstX = 0, firstZ = 0, pitch = 0, roadWidth = 0;
  double sidewalk = 0, kerb = 0;
  V3 sunkenAt;
  double sunkenDepth = 0, rampLength = 0, rampWidth = 0;
  double height0 = 0, height1 = 0, tallShare = 0, tall0 = 0, tall1 = 0, setback0 = 0, setback1 = 0;
  int squares = 0, ramps = 0, stations = 0, spawns = 0, pickUps = 0, deliveries = 0, police = 0,
      helmets = 0;
  double laneSpeed = 0, turnSpeed = 0;
  std::vector<std::array<double, 3>> spawnAt;  // spawn points placed by hand: x, z, yaw
  json objects, stationComponents, policeTemplate, policeComponents, delivery, helmetComponents,
      pickUpZoneComponents, dropOffZoneComponents, streetLightComponents;
  int mapPixels = 0;     // the top-down map image's side
  double mapMetres = 0;  // the ground its side covers, centred on the city

  // The grid the roads lay out.
  double roadX(int i) const { return firstX + i * pitch; }
  double roadZ(int j) const { return firstZ + j * pitch; }
  double half() const { return roadWidth / 2; }
  Rect bounds() const {
    return {roadX(0) - half(), roadZ(0) - half(), roadX(roadsX - 1) + half(),
            roadZ(roadsZ - 1) + half()};
  }
};

/// The parameters from the text of city.json; an error names the first bad one.
Result<Params> readParams(const std::string& text);

}  // namespace motorua::citygen
