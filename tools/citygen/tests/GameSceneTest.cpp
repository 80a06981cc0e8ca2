// The generated game scene as the game loads it: roads and sidewalks under every point that
// needs ground, the police reset point on the sunken square's floor, and a city drawn in a
// few calls with static box colliders.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/core/Content.h"
#include "platform/core/World.h"
#include "platform/physics/Physics.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderWorld.h"
#include "testkit/game/GameKit.h"

namespace motorua {
namespace {

using nlohmann::json;

class GameScene : public ::testing::Test {
 protected:
  // One device on the game scene for the whole suite: it loads once.
  static void SetUpTestSuite() {
    device_ = std::make_unique<test::GameDevice>(test::soloGameSetup());
    device_->world->frame();
  }
  static void TearDownTestSuite() { device_.reset(); }
  World& world() { return *device_->world; }

  /// The ground straight below a point: the height and the collider's tag.
  std::pair<float, std::string> groundBelow(Vec3 p) {
    auto hit = PhysicsWorld::of(world()).raycast(p + Vec3{0, 0.5f, 0}, Vec3{0, -1, 0}, 20);
    if (!hit) return {NAN, ""};
    return {hit->point.y, hit->collider->gameObject().tag()};
  }

  static std::unique_ptr<test::GameDevice> device_;
};
std::unique_ptr<test::GameDevice> GameScene::device_;

json lanes() {
  std::ifstream in(std::string(MOTORUA_CONTENT_DIR) + "/traffic/CityLanes.json");
  std::stringstream s;
  s << in.rdbuf();
  return json::parse(s.str());
}

TEST_F(GameScene, LoadsWithoutComplaint) {
  for (auto& e : world().log().entries()) EXPECT_NE(e.level, LogLevel::Error) << e.text;
  EXPECT_EQ(world().sceneName(), "Game");
  EXPECT_EQ(world().content().buildIndexOf("Game"), 2);
}

TEST_F(GameScene, EveryLaneNodeLiesOnRoadTaggedGround) {
  json g = lanes();
  ASSERT_FALSE(g["nodes"].empty());
  for (auto& n : g["nodes"]) {
    Vec3 p{n[0].get<float>(), n[1].get<float>(), n[2].get<float>()};
    auto [y, tag] = groundBelow(p);
    EXPECT_NEAR(y, 0, 0.02) << n;  // rays against boxes are good to a centimetre or so
    EXPECT_EQ(tag, "Ground") << n;
  }
}

TEST_F(GameScene, PointsStandOnTheirGround) {
  struct Case {
    const char* group;
    size_t count;
    float height;  // metres: on the road, or on the sidewalk for the parked police cars
  };
  for (auto [group, count, height] :
       {Case{"Spawners", 4, 0}, Case{"PontosColeta", 5, 0}, Case{"PontosEntrega", 5, 0},
        Case{"PoliciaPontos", 4, 0.15f}}) {
    GameObject* g = world().find(group);
    ASSERT_NE(g, nullptr) << group;
    ASSERT_EQ(static_cast<size_t>(g->childCount()), count) << group;
    for (int i = 0; i < g->childCount(); ++i) {
      Vec3 p = g->child(i).transform().position();
      auto [y, tag] = groundBelow(p);
      EXPECT_NEAR(y, height, 0.01) << g->child(i).path();
      EXPECT_EQ(tag, "Ground") << g->child(i).path();
      EXPECT_NEAR(p.y, height, 0.01) << g->child(i).path();
    }
  }
  EXPECT_GE(world().findAllWithTag("Spawner").size(), 3u);
  for (int k = 1; k <= 4; ++k)
    EXPECT_NE(world().findWithTag("Policias/Policia" + std::to_string(k)), nullptr) << k;
  auto stations = world().findAllWithTag("Posto");
  EXPECT_GE(stations.size(), 2u);
  EXPECT_LE(stations.size(), 3u);
  for (GameObject* s : stations) {
    auto* zone = s->getComponent<BoxCollider>();
    ASSERT_NE(zone, nullptr);
    EXPECT_TRUE(zone->isTrigger());
    // A station's forecourt is at road level, so a bike rides in off the road.
    EXPECT_NEAR(groundBelow(s->transform().position()).first, 0, 0.01) << s->path();
  }
  EXPECT_NE(world().find("OficinaPlace"), nullptr);
}

TEST_F(GameScene, ABikeResetToThePolicePointRestsOnTheSunkenSquare) {
  const Vec3 reset{-170.14f, -1.34f, -111.455f};
  auto [y, tag] = groundBelow(reset);
  EXPECT_NEAR(y, -1.625f, 0.01);
  EXPECT_EQ(tag, "Ground");

  GameObject* bike = world().findWithTag("Moto");
  ASSERT_NE(bike, nullptr) << "the host's bike";
  bike->transform().setPosition(reset);
  world().runFor(2);
  Vec3 p = bike->transform().position();
  EXPECT_NEAR(p.y, reset.y, 0.03) << "the reset point is at riding height above the floor";
  EXPECT_NEAR(p.x, reset.x, 0.3);
  EXPECT_NEAR(p.z, reset.z, 0.3);
}

TEST_F(GameScene, TheCityDrawsInAFewCallsOverStaticBoxes) {
  GameObject* city = world().find("City");
  ASSERT_NE(city, nullptr);
  auto renderers = city->getComponentsInChildren<MeshRenderer>();
  ASSERT_EQ(renderers.size(), 2u) << "the streets and the structures";
  int calls = 0;
  size_t triangles = 0;
  for (const MeshRenderer* r : renderers) {
    ASSERT_NE(r->mesh(), nullptr);
    EXPECT_EQ(static_cast<size_t>(r->materialCount()), r->mesh()->submeshes.size());
    calls += r->materialCount();  // one call per material
    for (auto& s : r->mesh()->submeshes) triangles += s.size() / 3;
  }
  EXPECT_LE(calls, 20);
  EXPECT_GT(triangles, 5000u) << "a city, not a plane";
  // Only what stands up casts shadows: the shadow map never draws the ground.
  EXPECT_FALSE(
      city->transform().find("Streets")->gameObject().getComponent<MeshRenderer>()->castShadows);
  EXPECT_TRUE(
      city->transform().find("Structures")->gameObject().getComponent<MeshRenderer>()->castShadows);

  // The frame the renderer prepares draws the city as two items.
  world().frame();
  const RenderFrame& f = world().systemOrAdd<RenderWorld>().lastFrame();
  int cityItems = 0;
  for (auto& item : f.items)
    cityItems += std::count(renderers.begin(), renderers.end(), item.renderer);
  EXPECT_EQ(cityItems, 2);

  auto colliders = city->getComponentsInChildren<Collider>();
  EXPECT_GT(colliders.size(), 500u);
  for (Collider* c : colliders) {
    EXPECT_EQ(c->kind(), Collider::Kind::Box) << c->gameObject().path();
    EXPECT_EQ(c->attachedRigidbody(), nullptr) << c->gameObject().path();
  }
  EXPECT_TRUE(city->getComponentsInChildren<Rigidbody>().empty());
}

}  // namespace
}  // namespace motorua
