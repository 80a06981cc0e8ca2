#pragma once
// The world tests' kit: the game's content plus small scenes of their own (a delivery run, a
// gas station, the passenger's zones, flat ground) for the city's bikes, and a session of game
// devices on one of those scenes.

#include <string>

#include "platform/core/GameObject.h"
#include "platform/core/Random.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/Button.h"
#include "registry/GameTypes.h"
#include "testkit/game/GameKit.h"

namespace motorua::test {

/// Ground, a main camera, the gear HUD the bike drives through and the scene's own objects.
inline std::string worldScene(const std::string& name, const std::string& objects) {
  return R"({"name": ")" + name + R"(", "objects": [
    {"name": "Ground", "tag": "Ground", "position": [0, -0.5, 0],
     "components": [{"type": "BoxCollider", "size": [600, 1, 600]}]},
    {"name": "Main Camera", "tag": "MainCamera", "position": [0, 5, -20],
     "components": [{"type": "Camera"}]},
    {"name": "UIMarcha", "template": "GearHud"})" +
         (objects.empty() ? "" : ",\n" + objects) + "]}";
}

inline std::string hudButton(const std::string& name, const std::string& calls) {
  return R"({"name": ")" + name + R"(", "active": false, "components": [
      {"type": "RectTransform"}, {"type": "Image"}, {"type": "Button", "onClick": [)" +
         calls + "]}]}";
}

/// The game's content and the world tests' scenes and bikes:
/// - "DeliveryTest": three pick-up points C1 ... C3 40 m apart north of the origin, two delivery
///   points E1, E2 to the east, the delivery HUD and the DeliverySystem;
/// - "FuelTest": a gas station zone 10 m across at (50, 0, 0);
/// - "PassengerTest": the pick-up zone at (-50, 0, 0), the drop-off zone at (-100, 0, 0), their
///   HUD and the inactive helpers;
/// - "FlatTest": ground and camera only.
inline void writeWorldContent(const ContentDir& dir) {
  ContentDir::mirror(dir);
  dir.write("scenes/DeliveryTest.json",
            worldScene("DeliveryTest", R"(
    {"name": "Pontos", "children": [
      {"name": "C1", "position": [0, 0, 40]}, {"name": "C2", "position": [0, 0, 80]},
      {"name": "C3", "position": [0, 0, 120]},
      {"name": "E1", "position": [40, 0, 0]}, {"name": "E2", "position": [80, 0, 0]}]},
    {"name": "EntregaHud", "components": [{"type": "Canvas"}], "children": [)" +
                                           hudButton("Coletar", R"({"target": "DeliverySystem",
        "component": "DeliverySystem", "method": "RandomizeDeliverPackagePoint"})") +
                                           ",\n" + hudButton("Entregar", R"(
        {"target": "DeliverySystem", "component": "DeliverySystem", "method": "AddMoney"},
        {"target": "DeliverySystem", "component": "DeliverySystem",
         "method": "RandomizeGetPackagePoint"})") +
                                           R"(,
      {"name": "Dinheiro", "components": [{"type": "RectTransform"}, {"type": "Text"}]}]},
    {"name": "DeliverySystem", "components": [{"type": "DeliverySystem",
      "getPackagePrefab": "EntregaColeta", "deliverPackagePrefab": "EntregaDestino",
      "getPackageBtn": "EntregaHud/Coletar", "deliverPackageBtn": "EntregaHud/Entregar",
      "moneyText": "EntregaHud/Dinheiro",
      "getPoints": ["Pontos/C1", "Pontos/C2", "Pontos/C3"],
      "deliverPoints": ["Pontos/E1", "Pontos/E2"]}]})"));
  dir.write("scenes/FuelTest.json", worldScene("FuelTest", R"(
    {"name": "Posto", "tag": "Posto", "position": [50, 2, 0], "components": [
      {"type": "BoxCollider", "isTrigger": true, "size": [10, 4, 10]},
      {"type": "AtivarBotaoAbastecer"}]})"));
  dir.write(
      "scenes/PassengerTest.json",
      worldScene("PassengerTest", R"(
    {"name": "CaronaHud", "components": [{"type": "Canvas"}], "children": [)" +
                                      hudButton("Embarcar", R"({"target": "Ativador",
        "component": "AtivadorCarona", "method": "AtivarCarona"})") +
                                      ",\n" + hudButton("Desembarcar", R"({"target": "Desativador",
        "component": "DesativadorCarona", "method": "DesativarCarona"})") +
                                      R"(]},
    {"name": "Embarque", "position": [-50, 1.5, 0], "components": [
      {"type": "BoxCollider", "isTrigger": true, "size": [8, 3, 8]},
      {"type": "CaronaUI", "AtivadorCaronaUI": "CaronaHud/Embarcar",
       "DesativarCaronaUI": "CaronaHud/Desembarcar"}]},
    {"name": "Desembarque", "position": [-100, 1.5, 0], "components": [
      {"type": "BoxCollider", "isTrigger": true, "size": [8, 3, 8]},
      {"type": "CaronaCaronaDesUI", "DesativadorCaronaUI": "CaronaHud/Desembarcar"}]},
    {"name": "Ativador", "active": false, "components": [{"type": "AtivadorCarona"}]},
    {"name": "Desativador", "active": false, "components": [{"type": "DesativadorCarona"}]})"));
  dir.write("scenes/FlatTest.json", worldScene("FlatTest", ""));
}

/// A game device on one of the world tests' scenes.
inline DeviceSetup worldSetup(const ContentDir& dir, const std::string& scene) {
  DeviceSetup s = gameSetup(scene);
  s.contentRoot = dir.path();
  return s;
}

/// A device of its own (no session) on a scene written for the test: the game's content with
/// "scenes/<name>.json" holding `objects` beside a ground and a main camera.
inline std::unique_ptr<World> sceneWorld(const ContentDir& dir, const std::string& name,
                                         const std::string& objects, double frameDelta = 1.0 / 60,
                                         const std::string& prefsPath = {}) {
  if (!std::filesystem::exists(dir.root / "build.json")) ContentDir::mirror(dir);
  dir.write("scenes/" + name + ".json", worldScene(name, objects));
  WorldOptions o;
  o.contentRoot = dir.path();
  o.frameDelta = frameDelta;
  o.prefsPath = prefsPath;
  auto w = std::make_unique<World>(o);
  registerGameTypes(w->types());
  if (!w->loadSceneNow(name)) throw KitError("scene " + name + " refused");
  return w;
}

/// A host and clients on a world test scene.
class CitySession : public BikeSession {
 protected:
  ContentDir content;

  explicit CitySession(const std::string& scene) {
    writeWorldContent(content);
    session.setup = worldSetup(content, scene);
  }
  ~CitySession() override { session.devices.clear(); }  // the Worlds go before their content

  /// A started bike for `player`, with every body held kinematic where the test puts it.
  GameObject& spawnPinned(std::uint64_t player, Vec3 at, std::string_view templ = "CityMoto") {
    MotoController& m = spawnFor(player, at, templ);
    pin(m);
    pump(2);
    return m.gameObject();
  }
  /// Puts a pinned bike somewhere else (a teleport).
  static void place(GameObject& bike, Vec3 at) { bike.transform().setPosition(at); }
  /// The copy of `original` on `d`, once it has arrived.
  GameObject& copyOn(GameDevice& d, const GameObject& original) {
    GameObject* c = nullptr;
    EXPECT_TRUE(pumpUntil([&] { return (c = d.copyOf(original)) != nullptr; }));
    if (!c) throw KitError("the copy never arrived");
    return *c;
  }
  /// Clicks a shown scene button as a finger would: its bound calls run in binding order.
  static void click(World& w, const std::string& path) {
    GameObject* go = w.find(path);
    if (!go) throw KitError(path + " is not shown");
    Button& b = *go->getComponent<Button>();
    b.onClick.invoke(w, &b);
  }
};

/// The object at `path` from the scene's roots, shown or not.
inline GameObject& object(World& w, std::string_view path) {
  size_t slash = path.find('/');
  std::string_view first = path.substr(0, slash);
  for (GameObject* r : w.roots()) {
    if (r->name() != first) continue;
    if (slash == std::string_view::npos) return *r;
    if (Transform* t = r->transform().find(path.substr(slash + 1))) return t->gameObject();
  }
  throw KitError("no " + std::string(path));
}

/// The emission of a renderer's own material `index` is on.
inline bool lit(GameObject& owner, const char* path, int index) {
  Transform* t = owner.transform().find(path);
  if (!t) throw KitError(std::string("no ") + path);
  return t->gameObject().getComponent<MeshRenderer>()->material(index).isKeywordEnabled(
      Material::kEmissionKeyword);
}

}  // namespace motorua::test
