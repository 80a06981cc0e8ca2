#pragma once
// The lane graph the traffic drives on: two lanes on every road, crossings with two signal
// phases, turns from every arm to every other one.

#include "tools/citygen/Params.h"
#include "tools/citygen/Shapes.h"

namespace motorua::citygen {

/// The graph for the roads of `p` (traffic/CityLanes.json).
json laneGraph(const Params& p);

}  // namespace motorua::citygen
