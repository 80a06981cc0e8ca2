/*
 * Turns the text of city.json into a Params and checks it on the way. readParams parses the text
 * once, then takes the values by dotted path through a Reader, which tests type and range. A bad
 * value does not stop the Reader: it keeps the first complaint, hands back a zero or empty value,
 * and readParams looks at the complaint once the fields are filled. Rules that span several
 * values, such as the room left between two roads, are tested in readParams itself.
 */
#include "tools/citygen/Params.h"

#include <string_view>

namespace motorua::citygen {

namespace {

// Holds a reference to the root, not a copy, so the parsed document must outlive the Reader. The
// lists and texts it returns are copies.
class Reader {
 public:
  explicit Reader(const json& root) : root_(root) {}
  const std::string& error() const { return error_; }

  double number(const char* path, double lo, double hi) {
    const json* j = find(path);
    // The comma operator records the failure and then yields 0, so the caller carries on with a
    // harmless number.
    if (!j || !j->is_number()) return fail(path, "must be a number"), 0;
    double v = j->get<double>();
    // Written as a negated "inside" test so that a NaN, which fails both comparisons, is refused
    // too. Both ends of the range are allowed.
    if (!(v >= lo && v <= hi)) return fail(path, "must lie in " + num(lo) + " ... " + num(hi)), 0;
    return v;
  }
  int integer(const char* path, int lo, int hi) {
    const json* j = find(path);
    // A number written with a fraction is refused even if it is whole: 3 passes, 3.0 does not.
    if (!j || !j->is_number_integer()) return fail(path, "must be a whole number"), 0;
    // Read as 64 bits and compared before the cast, so a value too large for an int is refused
    // rather than cut down into the range.
    long long v = j->get<long long>();
    if (v < lo || v > hi) return fail(path, "must lie in " + num(lo) + " ... " + num(hi)), 0;
    return static_cast<int>(v);
  }
  json list(const char* path) {
    const json* j = find(path);
    // A missing list counts as empty and is no error, unlike a missing number or text.
    if (!j) return json::array();
    if (!j->is_array()) return fail(path, "must be a list"), json::array();
    return *j;
  }
  json object(const char* path) {
    const json* j = find(path);
    if (!j || !j->is_object()) return fail(path, "must be an object"), json::object();
    return *j;
  }
  std::string text(const char* path) {
    const json* j = find(path);
    if (!j || !j->is_string()) return fail(path, "must be a text"), "";
    return j->get<std::string>();
  }

 private:
  // Goes through JSON to get the shortest form of a double, so integer limits show a fraction as
  // well: 2 reads "2.0".
  static std::string num(double v) {
    json j = v;
    return j.dump();
  }
  // Walks down one object per key: "roads.pitch" looks up "roads" in the root, then "pitch" in
  // what it found. Gives null if a key is missing or a step on the way is not an object.
  const json* find(std::string_view path) const {
    const json* j = &root_;
    while (!path.empty()) {
      size_t dot = path.find('.');
      std::string key(path.substr(0, dot));
      // The check must come before the lookup below, because operator[] on a const json requires
      // the key to exist.
      if (!j->is_object() || !j->contains(key)) return nullptr;
      j = &(*j)[key];
      path = dot == std::string_view::npos ? "" : path.substr(dot + 1);
    }
    return j;
  }
  void fail(const char* path, const std::string& why) {
    // Later failures are dropped, since they may only follow from the zero that the first one
    // returned.
    if (error_.empty()) error_ = std::string("'") + path + "' " + why;
  }
  const json& root_;
  std::string error_;
};

}  // namespace

Result<Params> readParams(const std::string& text) {
  // With exceptions switched off, malformed text gives a discarded value, which the next line
  // tests.
  json root = json::parse(text, nullptr, false);
  if (root.is_discarded() || !root.is_object()) return Error{"not a JSON object"};
  Reader r(root);
  Params p;
  p.seed = static_cast<std::uint64_t>(r.integer("seed", 0, 2147483647));
  p.roadsX = r.integer("roads.countX", 2, 40);
  p.roadsZ = r.integer("roads.countZ", 2, 40);
  p.firstX = r.number("roads.firstX", -1e4, 1e4);
  p.firstZ = r.number("roads.firstZ", -1e4, 1e4);
  p.pitch = r.number("roads.pitch", 40, 400);
  p.roadWidth = r.number("roads.width", 5, 20);
  p.laneSpeed = r.number("roads.laneSpeed", 10, 120);
  p.turnSpeed = r.number("roads.turnSpeed", 5, 60);
  p.sidewalk = r.number("sidewalk.width", 1, 10);
  p.kerb = r.number("sidewalk.kerb", 0.05, 0.5);
  p.sunkenAt = {r.number("sunkenSquare.contains.x", -1e4, 1e4), 0,
                r.number("sunkenSquare.contains.z", -1e4, 1e4)};
  p.sunkenDepth = r.number("sunkenSquare.depth", 0.5, 10);
  p.rampLength = r.number("sunkenSquare.rampLength", 4, 40);
  p.rampWidth = r.number("sunkenSquare.rampWidth", 3, 20);
  p.height0 = r.number("buildings.height.min", 3, 200);
  // The minimum just read is the lower limit here, so each maximum is read after its minimum. With
  // min 20, a max of 10 is refused as outside 20.0 ... 200.0.
  p.height1 = r.number("buildings.height.max", p.height0, 200);
  p.tallShare = r.number("buildings.tall.share", 0, 1);
  p.tall0 = r.number("buildings.tall.min", 3, 300);
  p.tall1 = r.number("buildings.tall.max", p.tall0, 300);
  p.setback0 = r.number("buildings.setback.min", 0, 10);
  p.setback1 = r.number("buildings.setback.max", p.setback0, 10);
  p.squares = r.integer("squares", 1, 50);
  p.ramps = r.integer("ramps", 0, 100);
  p.stations = r.integer("gasStations", 0, 20);
  p.spawns = r.integer("spawnPoints", 1, 50);
  for (const json& a : r.list("spawnAt")) {
    if (!a.is_array() || a.size() != 3 || !a[0].is_number() || !a[1].is_number() ||
        !a[2].is_number())
      return Error{"'spawnAt' must list [x, z, yaw] points"};
    p.spawnAt.push_back({a[0].get<double>(), a[1].get<double>(), a[2].get<double>()});
  }
  if (static_cast<int>(p.spawnAt.size()) > p.spawns)
    return Error{"'spawnAt' lists more points than 'spawnPoints'"};
  p.pickUps = r.integer("delivery.pickUpPoints", 1, 50);
  p.deliveries = r.integer("delivery.deliveryPoints", 1, 50);
  p.delivery = r.list("delivery.components");
  p.police = r.integer("police.count", 0, 20);
  p.policeTemplate = r.text("police.template");
  p.policeComponents = r.list("police.components");
  p.helmets = r.integer("helmets.count", 0, 20);
  p.helmetComponents = r.list("helmets.components");
  p.stationComponents = r.list("gasStationComponents");
  p.pickUpZoneComponents = r.list("passenger.pickUpComponents");
  p.dropOffZoneComponents = r.list("passenger.dropOffComponents");
  p.objects = r.list("objects");
  p.streetLightComponents = r.list("streetLights.components");
  p.mapPixels = r.integer("map.pixels", 16, 4096);
  p.mapMetres = r.number("map.metres", 10, 100000);
  if (!r.error().empty()) return Error{r.error()};
  // The sum is one road, the sidewalks on both sides of a block and 20 m for buildings. A width of
  // 20 with sidewalks of 1 needs 42, so a pitch of 40 is refused although each value is within its
  // own range.
  if (p.roadWidth + 2 * p.sidewalk + 20 > p.pitch)
    return Error{"'roads.pitch' leaves no room for buildings between roads and sidewalks"};
  return p;
}

}  // namespace motorua::citygen
