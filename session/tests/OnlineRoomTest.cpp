// Online rooms end to end: the real motorua-services and game processes paced to the wall
// clock, each driven through the menu by an input timeline and read back from its report.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/Json.h"
#include "platform/core/World.h"
#include "platform/services/OnlineServices.h"
#include "session/RoomConnection.h"
#include "session/tests/SessionContent.h"
#include "testkit/Content.h"
#include "testkit/Process.h"
#include "testkit/ServicesProcess.h"

namespace motorua {
namespace {

namespace fs = std::filesystem;
using motorua::test::ScratchDir;
using motorua::test::ServicesProcess;
using Clock = std::chrono::steady_clock;

const char* const kThrottle = "w";
const std::string kRows = "MenuHud/Online/Salas/Conteudo";
// The city starts on foot beside the bike; this key puts the rider on it.
const std::string kGetOn = "ChaveDescerUI/ChaveB";

/// One game process: `motorua --headless --realtime` from the loading scene, with its own
/// preference file, timeline and report in `dir`, and its folder `dir`/`name`.
class GameProcess {
 public:
  GameProcess(const fs::path& dir, const std::string& name, const std::string& servicesUrl,
              int frames, const std::string& prefs, const std::string& timeline,
              const std::vector<std::string>& watches)
      : prefs_(dir / (name + "-prefs.json")),
        report_(dir / (name + "-report.json")),
        program_(MOTORUA_BINARY, arguments(dir, name, frames, prefs, timeline, watches), dir / name,
                 {"MOTORUA_SERVICES_URL=" + servicesUrl}),
        started_(Clock::now()) {}

  /// Waits for the run to end; its exit code (128 + the signal after a crash).
  int wait() { return program_.wait().code; }
  /// Seconds since the process was started.
  double age() const { return std::chrono::duration<double>(Clock::now() - started_).count(); }

  Json report() const {
    auto j = Json::parse(test::readText(report_));
    return j ? j.value() : Json();
  }
  Json prefs() const {
    auto j = Json::parse(test::readText(prefs_));
    return j ? j.value() : Json();
  }
  std::string stored(const std::string& key) const {
    Json all = prefs();
    const Json* s = all.find("string");
    const Json* v = s ? s->find(key) : nullptr;
    return v && v->isString() ? v->asString() : "";
  }

 private:
  /// Writes the preference file and the timeline; the program's arguments.
  std::vector<std::string> arguments(const fs::path& dir, const std::string& name, int frames,
                                     const std::string& prefs, const std::string& timeline,
                                     const std::vector<std::string>& watches) const {
    std::ofstream(prefs_) << prefs;
    fs::path input = dir / (name + "-input.json");
    std::ofstream(input) << timeline;
    std::vector<std::string> args = {
        "--headless", "--realtime",           "--scene", "Loading",
        "--frames",   std::to_string(frames), "--every", "15",
        "--prefs",    prefs_.string(),        "--input", input.string(),
        "--report",   report_.string()};
    for (auto& w : watches) args.insert(args.end(), {"--watch", w});
    return args;
  }

  fs::path prefs_, report_;
  test::Program program_;
  Clock::time_point started_;
};

/// A timeline from (time, event) pairs.
std::string timeline(const std::vector<std::pair<double, std::string>>& events) {
  std::string s = "{\"events\": [";
  for (size_t i = 0; i < events.size(); ++i) {
    if (i) s += ",";
    s += "\n{\"time\": " + std::to_string(events[i].first) + ", " + events[i].second + "}";
  }
  return s + "]}";
}
std::string click(const std::string& path) {
  return "\"type\": \"click\", \"path\": \"" + path + "\"";
}
std::string key(bool down) {
  return std::string("\"type\": \"") + (down ? "keyDown" : "keyUp") + "\", \"key\": \"" +
         kThrottle + "\"";
}

/// The samples of the report's watch `i`: time and value (null when the target was missing).
std::vector<std::pair<double, Json>> samples(const Json& report, size_t i) {
  std::vector<std::pair<double, Json>> out;
  const Json* watches = report.find("watches");
  if (!watches || !watches->isArray() || i >= watches->items().size()) return out;
  for (const Json& s : watches->items()[i].find("samples")->items()) {
    const Json* v = s.find("value");
    out.emplace_back(s.find("time")->asNumber(), v ? *v : Json());
  }
  return out;
}

bool logged(const Json& report, const std::string& text, const char* level = nullptr) {
  for (const Json& l : report.find("log")->items())
    if (l.find("text")->asString().find(text) != std::string::npos &&
        (!level || l.find("level")->asString() == level))
      return true;
  return false;
}

/// The bikes of one report, by rider name: where each was at every sample that saw it.
std::map<std::string, std::vector<std::pair<double, Vec3>>> bikesByName(const Json& report) {
  std::map<std::string, std::vector<std::pair<double, Vec3>>> out;
  for (size_t bike = 0; bike < 2; ++bike) {
    auto names = samples(report, bike), places = samples(report, 2 + bike);
    for (size_t k = 0; k < names.size() && k < places.size(); ++k) {
      if (!names[k].second.isString() || !places[k].second.isObject()) continue;
      const auto& p = places[k].second.find("position")->items();
      out[names[k].second.asString()].emplace_back(
          names[k].first,
          Vec3{float(p[0].asNumber()), float(p[1].asNumber()), float(p[2].asNumber())});
    }
  }
  return out;
}

/// How far a bike got from where it was first seen.
float farthest(const std::vector<std::pair<double, Vec3>>& track) {
  float d = 0;
  for (auto& [t, p] : track) d = std::max(d, distance(p, track.front().second));
  return d;
}

class OnlineRoom : public ::testing::Test {
 protected:
  void SetUp() override {
    server = std::make_unique<ServicesProcess>(MOTORUA_SERVICES_BINARY, dir.path.string());
    ASSERT_TRUE(server->started()) << server->firstLine();
  }
  void TearDown() override {
    if (server) server->stop();
  }

  /// The rooms the lobby lists now, asked as a player of its own.
  std::vector<Room> listed() {
    if (!lobby) {
      lobby = std::make_unique<World>();
      ServicesSettings settings;
      settings.servicesUrl = server->baseUrl();
      OnlineServices& svc = lobby->addSystem<OnlineServices>(*lobby);
      svc.useSettings(settings);
      (void)svc.initialize();
      Task<void> in = svc.signInAnonymously();
      until([&] { return in.done(); }, 10);
    }
    QueryOptions q;
    q.filters.push_back({});
    q.order.push_back({});
    Task<QueryResponse> t = lobby->system<OnlineServices>()->queryRooms(q);
    until([&] { return t.done(); }, 10);
    return t.failed() || !t.done() ? std::vector<Room>{} : t.await_resume().results;
  }
  bool until(const std::function<bool()>& done, double seconds) {
    auto end = Clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
      if (Clock::now() > end) return false;
      if (lobby) {
        lobby->frame();
        test::answerCalls({lobby.get()});
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
  }

  ScratchDir dir{"motorua-online-room"};
  std::unique_ptr<ServicesProcess> server;
  std::unique_ptr<World> lobby;
};

TEST_F(OnlineRoom, TwoPlayersRideAndChatAThirdIsRefusedAndTheHostLeavingEndsIt) {
  const std::vector<std::string> watches = {"tag=Moto[0]#MotoController.playerName",
                                            "tag=Moto[1]#MotoController.playerName",
                                            "tag=Moto[0]",
                                            "tag=Moto[1]",
                                            "path=Chat/Linhas/Conteudo/ChatLine#Text.text",
                                            "path=MenuHud/CaixaErro/Texto#Text.text"};
  // The host makes a room for two from the menu, gets on the bike it starts beside, rides a
  // little, says hello and leaves.
  GameProcess host(dir.path, "host", server->baseUrl(), 2100,
                   R"({"string": {"playername": "Piloto1"}})",
                   timeline({{2.8,
                              "\"type\": \"type\", \"path\": "
                              "\"MenuHud/Online/Criar/NomeSala\", \"text\": \"Sala1\""},
                             {2.9,
                              "\"type\": \"choose\", \"path\": "
                              "\"MenuHud/Online/Criar/Jogadores\", \"index\": 0"},
                             {3.0, click("MenuHud/Online/Criar/Hospedar")},
                             {10, click(kGetOn)},
                             {18, key(true)},
                             {20, key(false)},
                             {24,
                              "\"type\": \"type\", \"path\": \"Chat/Mensagem\", "
                              "\"text\": \"Oi, tudo bem?\""},
                             {24.1, click("Chat/Enviar")},
                             {30, click("Sessao/SairHud/Sair")}}),
                   watches);
  std::string roomId;
  ASSERT_TRUE(until(
      [&] {
        for (const Room& r : listed())
          if (r.name.starts_with("Sala1")) roomId = r.id;
        return !roomId.empty();
      },
      25))
      << "the host's room is listed";

  // The other player finds it in the list and joins by the row's control, then gets on and
  // rides.
  GameProcess client(dir.path, "client", server->baseUrl(), 1900,
                     R"({"string": {"playername": "Piloto2"}})",
                     timeline({{3.0, click("MenuHud/Online/Atualizar")},
                               {5.0, click(kRows + "/SalaLinha/Entrar")},
                               {10, click(kGetOn)},
                               {11, key(true)},
                               {13, key(false)}}),
                     watches);
  ASSERT_TRUE(until(
      [&] {
        for (const Room& r : listed())
          if (r.id == roomId) return r.playerCount == 2;
        return false;
      },
      25))
      << "the client is in the room";

  // A third finds the room full.
  GameProcess third(dir.path, "third", server->baseUrl(), 600, "{}",
                    timeline({{3.0, click("MenuHud/Online/Atualizar")},
                              {5.0, click(kRows + "/SalaLinha/Entrar")}}),
                    watches);
  EXPECT_EQ(third.wait(), 0);
  EXPECT_EQ(client.wait(), 0);
  EXPECT_EQ(host.wait(), 0);

  Json h = host.report(), c = client.report(), t = third.report();
  ASSERT_TRUE(h.isObject() && c.isObject() && t.isObject()) << "every run wrote its report";
  // Both ended in the menu: the host by its own leave, the client when the host went.
  EXPECT_EQ(h.find("scene")->find("index")->asInteger(), 1);
  EXPECT_EQ(c.find("scene")->find("index")->asInteger(), 1);
  // The menu shows the text the session left, once: the store holds it no longer.
  auto shown = [](const Json& report) {
    std::string last;
    for (auto& [time, v] : samples(report, 5))
      if (v.isString()) last = v.asString();
    return last;
  };
  EXPECT_EQ(host.stored("error"), "");
  EXPECT_EQ(shown(h), "");
  EXPECT_EQ(client.stored("error"), "");
  EXPECT_EQ(shown(c), RoomConnection::kHostLeft);
  EXPECT_TRUE(logged(c, "Joined Relay Server?: True", "info"));

  // Each device had both bikes, under both names, and saw the other's ride through the relay.
  for (auto [report, own, other] :
       {std::tuple{&h, "Piloto1", "Piloto2"}, std::tuple{&c, "Piloto2", "Piloto1"}}) {
    auto bikes = bikesByName(*report);
    ASSERT_EQ(bikes.count(own), 1u) << own;
    ASSERT_EQ(bikes.count(other), 1u) << own << " never saw " << other;
    EXPECT_GT(farthest(bikes[own]), 5) << own << " rode";
    EXPECT_GT(farthest(bikes[other]), 5) << own << " saw " << other << " ride";
  }
  // Reported, not asserted: from the client's "Entrar" (5 s into its run) to its own bike
  // riding on its device, to the next sample (every 0.25 s).
  if (auto own = bikesByName(c)["Piloto2"]; !own.empty()) {
    RecordProperty("join_to_riding_seconds", std::to_string(own.front().first - 5.0));
    std::printf("join to riding through the menu and the relay: %.2f s\n", own.front().first - 5.0);
  }

  // Spawned apart: the host at the first spawn point, the client at the second.
  auto hostBikes = bikesByName(h);
  EXPECT_LT(distance(hostBikes["Piloto1"].front().second, Vec3{0, 0.3f, 0}), 1);
  EXPECT_GT(distance(hostBikes["Piloto1"].front().second, hostBikes["Piloto2"].front().second), 50);

  // The host's line reached the client as "name: text".
  bool heard = false;
  for (auto& [time, v] : samples(c, 4))
    heard |= v.isString() && v.asString() == "Piloto1: Oi, tudo bem?";
  EXPECT_TRUE(heard);

  // The third was turned away with the join text and the lobby's own words, and is in the menu.
  EXPECT_EQ(t.find("scene")->find("index")->asInteger(), 1);
  // The menu words a full room in its own text.
  EXPECT_EQ(third.stored("error"), "");
  EXPECT_NE(shown(t).find("atingiu a capacidade maxima de jogadores"), std::string::npos)
      << shown(t);
  EXPECT_TRUE(logged(t, "lobby is full", "error"));

  // The host deleted its room.
  EXPECT_TRUE(until([&] { return listed().empty(); }, 10));
}

TEST_F(OnlineRoom, TheNoticeShowsWhileTheServicesAreGoneAndHidesOnceTheyReturn) {
  // In the menu, whose checker probes the services every 10 s from the menu's start.
  GameProcess menu(dir.path, "menu", server->baseUrl(), 2700, "{}", timeline({}),
                   {"path=SemInternet/Aviso"});
  auto waitAge = [&](double s) {
    while (menu.age() < s) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  };
  std::string http = std::to_string(server->httpPort()),
              relay = std::to_string(server->relayPort());
  waitAge(14);
  server->stop();
  double stoppedAt = menu.age();
  waitAge(27);
  server = std::make_unique<ServicesProcess>(
      MOTORUA_SERVICES_BINARY, dir.path.string(),
      std::vector<std::string>{"--http", "127.0.0.1:" + http, "--relay", "127.0.0.1:" + relay});
  ASSERT_TRUE(server->started()) << server->firstLine();
  double backAt = menu.age();
  EXPECT_EQ(menu.wait(), 0);

  // A sample's game time trails the process's age by its start-up, a fraction of a second.
  auto shown = samples(menu.report(), 0);
  ASSERT_FALSE(shown.empty());
  std::optional<double> showAt, hideAt;
  for (auto& [time, v] : shown) {
    bool on = !v.isNull();
    if (time < stoppedAt - 2) {
      EXPECT_FALSE(on) << time << ": the services were up";
    }
    if (on && !showAt && time >= stoppedAt - 2) showAt = time;
    if (!on && showAt && !hideAt) hideAt = time;
  }
  ASSERT_TRUE(showAt) << "the notice never showed";
  EXPECT_LE(*showAt - stoppedAt, 10 + 3) << "one probe period and the probe's failure";
  ASSERT_TRUE(hideAt) << "the notice never hid";
  EXPECT_GE(*hideAt, backAt - 2) << "hidden only once the services were back";
  EXPECT_LE(*hideAt - backAt, 10 + 3);
}

}  // namespace
}  // namespace motorua
