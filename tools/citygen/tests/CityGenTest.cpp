// The generator and its checked-in output never drift apart, and its parameters are checked.

#include <gtest/gtest.h>
#include <stb/stb_image.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <queue>
#include <sstream>
#include <string>

#include "tools/citygen/CityGen.h"

namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// Opened as binary so that no line ending is translated and the bytes compare exactly, the PNG's
// included.
std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string params() {
  return slurp(MOTORUA_CITY_PARAMS);
}

// Compares byte for byte, so a change in the generator's output fails here until the content files
// are written again.
TEST(CityGen, RegeneratingFromTheCheckedInParametersGivesTheCheckedInFiles) {
  auto files = motorua::citygen::generate(params());
  ASSERT_TRUE(files.ok()) << files.error();
  ASSERT_EQ(files.value().size(), 5u);
  for (auto& [path, text] : files.value()) {
    fs::path checkedIn = fs::path(MOTORUA_CONTENT_DIR) / path;
    // Stops at a missing file first, because slurp would give an empty text for it and the message
    // would speak of a difference instead.
    ASSERT_TRUE(fs::exists(checkedIn)) << path << " is generated but not checked in";
    // Compared inside EXPECT_TRUE so that a mismatch prints only the message, not two whole files.
    EXPECT_TRUE(slurp(checkedIn) == text)
        << path << " differs from what tools/citygen makes of city.json: run motorua_citygen";
  }
}

TEST(CityGen, TheSeedChangesTheCityButNotItsStreets) {
  json p = json::parse(params());
  p["seed"] = p["seed"].get<int>() + 1;
  auto other = motorua::citygen::generate(p.dump());
  auto same = motorua::citygen::generate(params());
  ASSERT_TRUE(other.ok() && same.ok());
  EXPECT_NE(other.value()["meshes/city/Structures.json"],
            same.value()["meshes/city/Structures.json"]);
  // The lane graph follows the street grid alone.
  EXPECT_EQ(other.value()["traffic/CityLanes.json"], same.value()["traffic/CityLanes.json"]);
}

// Each case changes the checked-in parameters in one place and expects the given fragment in the
// error.
TEST(CityGen, BadParametersAreRefusedNamingTheParameter) {
  // Some values pass their own range and fail later. An x of 5000 lies within the 10000 that
  // readParams accepts, so it is the block lookup that refuses it; a height minimum of 20 is fine
  // and only the maximum of 10 below it is wrong.
  const std::pair<const char*, json> cases[] = {
      {"'roads.pitch'", {{"roads", {{"pitch", "wide"}}}}},
      {"'roads.countX'", {{"roads", {{"countX", 1}}}}},
      {"'sidewalk.kerb'", {{"sidewalk", {{"kerb", -0.1}}}}},
      {"'buildings.height.max'", {{"buildings", {{"height", {{"min", 20}, {"max", 10}}}}}}},
      {"'objects'", {{"objects", {{"not", "a list"}}}}},
      {"'sunkenSquare.contains' lies on no block",
       {{"sunkenSquare", {{"contains", {{"x", 5000}}}}}}},
      {"'sunkenSquare.contains' lies on the ring",
       {{"sunkenSquare", {{"contains", {{"x", -195}}}}}}},
      {"leaves no room", {{"roads", {{"pitch", 40}, {"width", 20}}}}},
  };
  for (auto& [fragment, patch] : cases) {
    json p = json::parse(params());
    // A merge patch goes into nested objects and leaves their other keys alone, but replaces a
    // list as a whole. So 'objects' becomes an object here, which is what its case needs.
    p.merge_patch(patch);
    auto r = motorua::citygen::generate(p.dump());
    ASSERT_FALSE(r.ok()) << fragment;
    EXPECT_NE(r.error().find(fragment), std::string::npos) << r.error();
  }
  // Valid JSON, but a list at the root instead of an object.
  EXPECT_FALSE(motorua::citygen::generate("[1, 2]").ok());
}

TEST(CityGen, EveryLaneCanReachEveryOtherAndTheCrossingsHaveTwoPhases) {
  auto files = motorua::citygen::generate(params());
  ASSERT_TRUE(files.ok());
  json g = json::parse(files.value()["traffic/CityLanes.json"]);
  const size_t n = g["nodes"].size();
  // Edges are kept in both directions, so the same search can run along the lanes and against
  // them.
  std::vector<std::vector<size_t>> next(n), prev(n);
  for (auto& l : g["lanes"]) {
    size_t a = l["from"], b = l["to"];
    // Both ends are checked before they index the edge lists below.
    ASSERT_LT(a, n);
    ASSERT_LT(b, n);
    EXPECT_GT(l["speed"].get<double>(), 0);
    next[a].push_back(b);
    prev[b].push_back(a);
  }
  // Strongly connected: everything is reached from node 0 forward and backward.
  auto reached = [&](const std::vector<std::vector<size_t>>& edges) {
    std::vector<bool> seen(n);
    std::queue<size_t> q;
    q.push(0);
    seen[0] = true;
    size_t count = 1;
    while (!q.empty()) {
      size_t a = q.front();
      q.pop();
      for (size_t b : edges[a])
        if (!seen[b]) seen[b] = true, ++count, q.push(b);
    }
    return count;
  };
  // If node 0 reaches every node and every node reaches node 0, a route between any two exists by
  // way of it.
  EXPECT_EQ(reached(next), n);
  EXPECT_EQ(reached(prev), n);

  json p = json::parse(params());
  // Every road along x meets every road along z, so 4 by 5 roads make 20 crossings.
  size_t crossings = p["roads"]["countX"].get<size_t>() * p["roads"]["countZ"].get<size_t>();
  ASSERT_EQ(g["intersections"].size(), crossings);
  size_t arms = 0;
  for (auto& c : g["intersections"]) {
    ASSERT_EQ(c["phases"].size(), 2u);
    arms += c["phases"][0].size() + c["phases"][1].size();
    // A corner of the grid has two arms, an edge three, the inside four.
    size_t here = c["phases"][0].size() + c["phases"][1].size();
    EXPECT_GE(here, 2u);
    EXPECT_LE(here, 4u);
  }
  // Every road lane arrives at exactly one crossing.
  size_t roadLanes = 0;
  // Speed alone marks a road lane here, so any other lane with exactly this speed would be counted
  // as well.
  for (auto& l : g["lanes"]) roadLanes += l["speed"] == p["roads"]["laneSpeed"];
  EXPECT_EQ(arms, roadLanes);
}

TEST(CityGen, TheMapImageShowsTheRoadsWhereTheyAre) {
  // The map covers `map.metres` centred on the city, north up; the crossings are road-grey
  // and the middle of every block beside them is not.
  auto files = motorua::citygen::generate(params());
  ASSERT_TRUE(files.ok());
  const std::string& png = files.value()["ui/CityMap.png"];
  int w = 0, h = 0, n = 0;
  // The last argument asks for three channels whatever the file stores, which the pixel arithmetic
  // below relies on; n receives the file's own count.
  unsigned char* px = stbi_load_from_memory(reinterpret_cast<const unsigned char*>(png.data()),
                                            static_cast<int>(png.size()), &w, &h, &n, 3);
  ASSERT_NE(px, nullptr);
  json p = json::parse(params());
  ASSERT_EQ(w, p["map"]["pixels"].get<int>());
  ASSERT_EQ(h, w);
  double metres = p["map"]["metres"], pitch = p["roads"]["pitch"];
  double x0 = p["roads"]["firstX"], z0 = p["roads"]["firstZ"];
  int nx = p["roads"]["countX"], nz = p["roads"]["countZ"];
  // Halfway between the first and the last road: four roads 100 apart starting at -150 end at 150
  // and have their centre at 0.
  double cx = x0 + pitch * (nx - 1) / 2, cz = z0 + pitch * (nz - 1) / 2;
  // Converts a point on the ground to its pixel and compares the colour exactly, so a new road
  // colour in the map must be repeated here.
  auto grey = [&](double x, double z) {
    int col = static_cast<int>((x - cx) / metres * w + w / 2.0);
    // Rows count downwards while z grows to the north, hence cz - z. On a 512 pixel map of 400 m,
    // a point 100 m north of the centre is in row 128 and one 100 m east in column 384.
    int row = static_cast<int>((cz - z) / metres * h + h / 2.0);
    const unsigned char* c = px + (static_cast<size_t>(row) * w + col) * 3;
    return c[0] == 64 && c[1] == 64 && c[2] == 70;
  };
  for (int i = 0; i < nx; ++i)
    for (int j = 0; j < nz; ++j) {
      double x = x0 + i * pitch, z = z0 + j * pitch;
      EXPECT_TRUE(grey(x, z)) << "crossing at " << x << ", " << z;
      // The last road each way has no block beyond it, as n roads enclose n - 1 blocks.
      if (i + 1 < nx && j + 1 < nz) {
        EXPECT_FALSE(grey(x + pitch / 2, z + pitch / 2)) << "block by " << x << ", " << z;
      }
    }
  stbi_image_free(px);
}

}  // namespace
