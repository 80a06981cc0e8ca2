#pragma once
// Content of the session tests: the game's content plus a spawner template, a menu to return
// to, and spawn points on the test track.

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/services/OnlineServices.h"
#include "testkit/game/GameKit.h"

namespace motorua::test {

/// Counts the menu's loads in the device's store: a second load would lose the stored text.
class MenuProbe : public Component {
 public:
  void onCreate() override {
    world().prefs().setInt("test.menuLoads", world().prefs().getInt("test.menuLoads", 0) + 1);
  }
};

inline void writeSessionContent(const ContentDir& dir) {
  ContentDir::mirror(dir);
  dir.write("templates/SessionSpawner.json", R"({
    "name": "PlayerSpawner",
    "components": [
      {"type": "NetworkObject"},
      {"type": "PlayerSpawner", "prefabs": ["Moto", "PlayerMoto"]}
    ]})");
  dir.write("scenes/Menu.json", R"({"name": "Menu", "objects": [
    {"name": "MenuProbe", "components": [{"type": "MenuProbe"}]}]})");
}

/// The online calls are real HTTP on worker threads while the clocks here are virtual: after a
/// frame, the worlds run frames of no time until every call they sent has answered (at most
/// `realSeconds`), so a loaded machine answers at the same virtual moment as an idle one.
inline void answerCalls(const std::vector<World*>& worlds, double realSeconds = 10) {
  auto pending = [&] {
    for (World* w : worlds)
      if (auto* s = w->system<OnlineServices>(); s && s->callsInFlight() > 0) return true;
    return false;
  };
  auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(realSeconds);
  while (pending() && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    for (World* w : worlds) w->frame(0);
  }
}

/// The spawn points every session test scene holds, in lookup order.
inline const Vec3 kSpawnPoints[] = {{0, 0.3f, 0}, {6, 0.3f, 0}, {12, 0.3f, 0}};

/// gameSetup() on `dir`: the test track with three spawn points and the spawner as the
/// manager's player object; `more` runs after (prefs, session objects).
inline DeviceSetup sessionSetup(const ContentDir& dir, std::function<void(World&)> more = nullptr) {
  DeviceSetup s = gameSetup();
  s.contentRoot = dir.path();
  s.playerTemplate = "SessionSpawner";
  auto types = s.types;
  s.types = [types](TypeRegistry& t) {
    types(t);
    t.add<MenuProbe>("MenuProbe");
  };
  auto standIns = s.prepare;
  s.prepare = [standIns, more](World& w) {
    standIns(w);
    for (int i = 0; i < 3; ++i) {
      GameObject& p = w.createObject("Spawn" + std::to_string(i));
      p.setTag("Spawner");
      p.transform().setPosition(kSpawnPoints[i]);
    }
    if (more) more(w);
  };
  return s;
}

}  // namespace motorua::test
