// The two minimaps: the scrolling map follows the local bike by the reference points' ratio,
// the marker map places its object inside the box marked in the city; neither ever puts an
// infinity into the HUD.

#include <gtest/gtest.h>

#include "platform/core/Json.h"
#include "platform/ui/RectTransform.h"
#include "world/Minimap.h"
#include "world/MinimapNew.h"
#include "world/tests/WorldKit.h"

namespace motorua::test {
namespace {

std::string scrollingScene(const char* points) {
  return std::string(R"({"name": "Hud", "components": [{"type": "Canvas"},
      {"type": "Minimap", "ReferencePoints": )") +
         points + R"(, "offset": [4, 6], "player": "Hud/Mapa"}], "children": [
      {"name": "Mapa", "components": [{"type": "RectTransform", "anchoredPosition": [7, 7]}]}]})";
}

class ScrollingMap : public CitySession {
 protected:
  ScrollingMap() : CitySession("FlatTest") {}
  void open(const char* points) {
    content.write("scenes/FlatTest.json", worldScene("FlatTest", scrollingScene(points)));
    startHost();
  }
  Vec2 map() {
    return object(*host->world, "Hud/Mapa").getComponent<RectTransform>()->anchoredPosition;
  }
  Minimap& minimap() { return *object(*host->world, "Hud").getComponent<Minimap>(); }
};

TEST_F(ScrollingMap, MovesTheMapOppositeToTheLocalBikeByTheRatio) {
  open("[[200, 300, 0], [1000, 1500, 0]]");
  pump(3);
  EXPECT_EQ(map(), (Vec2{7, 7})) << "no bike yet: where the scene put it";
  EXPECT_TRUE(near(minimap().SetObject({5, 5}), {0, 0}, 1e-6f))
      << "no bike: nothing to measure from";
  GameObject& bike = spawnPinned(0, {100, 7, 50});
  pump(2);
  EXPECT_TRUE(near(map(), {4 - 20, 6 - 10}, 1e-4f));
  EXPECT_TRUE(near(minimap().SetObject({150, 80}), {10, 6}, 1e-4f));
  place(bike, {-50, 7, 200});
  pump(2);
  EXPECT_TRUE(near(map(), {4 + 10, 6 - 40}, 1e-4f));
  EXPECT_EQ(Minimap::Instance(*host->world).get(), &minimap());
}

TEST_F(ScrollingMap, AZeroWorldLengthLeavesThatAxisStillInsteadOfInfinite) {
  open("[[200, 300, 0], [0, 1500, 0]]");
  spawnPinned(0, {100, 7, 50});
  pump(2);
  EXPECT_EQ(minimap().ratio(), (Vec2{0, 0.2f}));
  EXPECT_TRUE(near(map(), {4, 6 - 10}, 1e-4f));
  EXPECT_TRUE(host->world->log().contains("ReferencePoints[1].x", LogLevel::Error));
}

TEST_F(ScrollingMap, WithOnePointTheMapSitsAtItsOffset) {
  open("[[200, 300, 0]]");
  spawnPinned(0, {100, 7, 50});
  pump(2);
  EXPECT_EQ(map(), (Vec2{4, 6}));
  EXPECT_FALSE(Minimap::Instance(*host->world)) << "its start stopped before taking it";
}

// The box from (-500, 0, -450) to (500, 0, 550) onto a map 512 by 512.
std::string markerScene(Vec3 at, float endX = 500) {
  auto v = [](Vec3 p) {
    return "[" + std::to_string(p.x) + ", " + std::to_string(p.y) + ", " + std::to_string(p.z) +
           "]";
  };
  return R"(
    {"name": "Origem", "tag": "Map3dParent", "position": [-500, 0, -450]},
    {"name": "Fim", "tag": "Map3dEnd", "position": )" +
         v({endX, 0, 550}) + R"(},
    {"name": "Hud", "components": [{"type": "Canvas"}], "children": [
      {"name": "Canto", "tag": "Map2dEnd", "components": [{"type": "RectTransform",
        "anchoredPosition": [512, 512]}]},
      {"name": "Marca", "tag": "Playerminimap", "components": [{"type": "RectTransform",
        "anchoredPosition": [-1, -1]}]}]},
    {"name": "Rastreado", "position": )" +
         v(at) + R"(, "components": [{"type": "MinimapNew"}]})";
}

struct MarkerCase {
  Vec3 at;
  Vec2 marker;
};

class MarkerTable : public ::testing::TestWithParam<MarkerCase> {};

TEST_P(MarkerTable, PutsTheMarkerWhereTheObjectStandsInTheBox) {
  ContentDir dir;
  auto w = sceneWorld(dir, "Marker", markerScene(GetParam().at));
  w->frame();
  Vec2 m = object(*w, "Hud/Marca").getComponent<RectTransform>()->anchoredPosition;
  EXPECT_TRUE(near(m, GetParam().marker, 1e-3f)) << m.x << ", " << m.y;
}

INSTANTIATE_TEST_SUITE_P(Minimap, MarkerTable,
                         ::testing::Values(MarkerCase{{-500, 0, -450}, {0, 0}},
                                           MarkerCase{{500, 0, 550}, {512, 512}},
                                           MarkerCase{{0, 0, -200}, {256, 128}},
                                           MarkerCase{{0, 90, -200}, {256, 128}},
                                           MarkerCase{{1000, 0, -950}, {768, -256}}));

TEST(MarkerMap, ABoxWithoutWidthLeavesTheMarkerWhereItWas) {
  ContentDir dir;
  auto w = sceneWorld(dir, "Marker", markerScene({0, 0, 0}, -500));
  w->runFrames(5);
  EXPECT_EQ(object(*w, "Hud/Marca").getComponent<RectTransform>()->anchoredPosition,
            (Vec2{-1, -1}));
  EXPECT_EQ(w->log().count("MinimapNew: Map3dEnd e Map3dParent coincidem"), 1u) << "said once";
}

// ---- the city's own minimaps ----

/// The game scene's minimap objects, as the city ships them.
std::string cityMinimaps() {
  auto scene = Json::parse(readText(std::string(MOTORUA_CONTENT_DIR) + "/scenes/Game.json"));
  if (!scene) throw KitError(scene.error());
  std::string out;
  for (const Json& o : scene->find("objects")->items()) {
    const Json* named = o.find("name");  // objects made from a template may go unnamed
    if (!named) continue;
    const std::string& name = named->asString();
    for (const char* wanted :
         {"MinimapaHud", "CidadeHud", "MapaOrigem", "MapaFim", "TrafficReference"})
      if (name == wanted) out += (out.empty() ? "" : ",\n") + o.dump();
  }
  return out;
}

class CityMinimaps : public CitySession {
 protected:
  CityMinimaps() : CitySession("FlatTest") {}
  void SetUp() override {
    content.write("scenes/FlatTest.json", worldScene("FlatTest", cityMinimaps()));
    startHost();
  }
  ScreenRect rectOf(const std::string& path, const ScreenRect& parent) {
    return object(*host->world, path).getComponent<RectTransform>()->place(parent, 1);
  }
  /// The map image's pixel (column, row from the top left) under a point of the screen.
  static Vec2 pixelAt(Vec2 p, const ScreenRect& map) {
    return {(p.x - map.min.x) / map.size().x * kMapPixels,
            (map.max.y - p.y) / map.size().y * kMapPixels};
  }
  /// Where a world point lies on the map image: it shows 1024 m across, north up, centred on
  /// the city's middle (the roads run from -504 to 504 east and from -454 to 554 north).
  static Vec2 pixelOf(Vec3 w) {
    return {(w.x - (0 - 512)) / 1024 * kMapPixels, ((50 + 512) - w.z) / 1024 * kMapPixels};
  }
  static constexpr float kMapPixels = 512;
  const ScreenRect screen{{0, 0}, {1280, 720}};
};

TEST_F(CityMinimaps, BothPutTheLocalBikeAtItsPlaceOnTheMapImageWithinAPixel) {
  GameObject& bike = spawnPinned(0, {0, 0.3f, 0});
  for (Vec3 at :
       {Vec3{0, 0.3f, 0}, Vec3{102, 0.3f, 148}, Vec3{-455, 0.3f, 530}, Vec3{380, 0.3f, -410}}) {
    place(bike, at);
    pump(2);
    // The scrolling map: the pixel under the fixed marker in its window.
    ScreenRect window = rectOf("MinimapaHud/Janela", screen);
    Vec2 centre = rectOf("MinimapaHud/Janela/Centro", window).center();
    Vec2 under = pixelAt(centre, rectOf("MinimapaHud/Janela/Mapa", window));
    EXPECT_TRUE(near(under, pixelOf(at), 1)) << "scrolling map at " << at.x << ", " << at.z;
    // The city map: the pixel under its marker.
    ScreenRect map = rectOf("CidadeHud/Mapa", screen);
    Vec2 marker = rectOf("CidadeHud/Mapa/Marca", map).center();
    EXPECT_TRUE(near(pixelAt(marker, map), pixelOf(at), 1))
        << "city map at " << at.x << ", " << at.z;
  }
}

}  // namespace
}  // namespace motorua::test
