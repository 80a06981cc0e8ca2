// The menu's room list against the real motorua-services: a first page of ten rows, the next
// page appended when the list is scrolled to its end, and nothing listed twice at the end.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/services/OnlineServices.h"
#include "registry/GameTypes.h"
#include "session/MultiplayerManager.h"
#include "session/ServerPanelManager.h"
#include "session/tests/SessionContent.h"
#include "testkit/ServicesProcess.h"
#include "testkit/TestKit.h"

namespace motorua {
namespace {

using motorua::test::ScratchDir;
using motorua::test::ServicesProcess;

class RoomPages : public ::testing::Test {
 protected:
  void SetUp() override {
    server = std::make_unique<ServicesProcess>(MOTORUA_SERVICES_BINARY, dir.path.string());
    ASSERT_TRUE(server->started()) << server->firstLine();
    settings.servicesUrl = server->baseUrl();
  }
  void TearDown() override {
    worlds.clear();
    if (server) server->stop();
  }

  /// A signed-in device.
  World& device() {
    worlds.push_back(std::make_unique<World>());
    World& w = *worlds.back();
    registerGameTypes(w.types());
    OnlineServices& svc = w.addSystem<OnlineServices>(w);
    svc.useSettings(settings);
    (void)svc.initialize();
    Task<void> in = svc.signInAnonymously();
    EXPECT_TRUE(frameUntil([&] { return in.done() && !in.failed(); }));
    return w;
  }
  void frame() {
    std::vector<World*> all;
    for (auto& w : worlds) {
      w->frame();
      all.push_back(w.get());
    }
    test::answerCalls(all);
  }
  bool frameUntil(const std::function<bool()>& done, int frames = 2000) {
    for (int i = 0; i < frames && !done(); ++i) frame();
    return done();
  }
  /// The room ids of the panel's rows, in list order.
  static std::vector<std::string> rows(MultiplayerManager& panel) {
    std::vector<std::string> ids;
    for (int i = 0; i < panel.ContentParent->childCount(); ++i) {
      GameObject& row = panel.ContentParent->child(i);
      auto* p = row.getComponent<ServerPanelManager>();
      if (!row.isDestroyed()) ids.push_back(p ? p->lobby.id : "(not a row)");
    }
    return ids;
  }

  ScratchDir dir{"motorua-room-pages"};
  std::unique_ptr<ServicesProcess> server;
  ServicesSettings settings;
  std::vector<std::unique_ptr<World>> worlds;
};

TEST_F(RoomPages, TheListLoadsTheNextPageAtItsEndAndNothingTwice) {
  // Twelve rooms, each by a host of its own.
  std::set<std::string> made;
  for (int i = 0; i < 12; ++i) {
    World& host = device();
    Task<Room> room = host.system<OnlineServices>()->createRoom("Sala" + std::to_string(i), 4, {});
    ASSERT_TRUE(frameUntil([&] { return room.done(); }));
    made.insert(room.await_resume().id);
  }
  World& menu = device();
  GameObject& online = menu.createObject("Online");
  auto& panel = online.addComponent<MultiplayerManager>();
  panel.ContentParent = &menu.createObject("Conteudo", &online);
  panel.ServerPanelPrefab = TemplateRef{"SalaLinha"};
  frame();

  Task<void> refresh = panel.Refresh();
  ASSERT_TRUE(frameUntil([&] { return refresh.done(); }));
  frame();  // the rows start
  EXPECT_EQ(rows(panel).size(), 10u) << "a page of the query's default size";

  auto loaded = [&](std::size_t n) { return !panel.refreshing && rows(panel).size() == n; };
  panel.Continue(0.11f);
  EXPECT_FALSE(panel.refreshing) << "not at the end yet";
  panel.Continue(0.1f);
  EXPECT_TRUE(panel.refreshing);
  ASSERT_TRUE(frameUntil([&] { return loaded(12); })) << rows(panel).size();
  std::vector<std::string> ids = rows(panel);
  EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()), made) << "every room, each once";

  // At the end of the list: the next page is empty and appends nothing, and after it no
  // further page is asked for.
  panel.Continue(0.05f);
  ASSERT_TRUE(panel.refreshing);
  ASSERT_TRUE(frameUntil([&] { return !panel.refreshing; }));
  EXPECT_EQ(rows(panel), ids);
  ASSERT_TRUE(panel.lobbies.has_value());
  EXPECT_TRUE(panel.lobbies->empty());
  panel.Continue(0.05f);
  EXPECT_FALSE(panel.refreshing) << "an empty page ends the loads";

  // A refresh lists the first page again, in place of every row.
  Task<void> again = panel.Refresh();
  ASSERT_TRUE(frameUntil([&] { return again.done(); }));
  frame();
  EXPECT_EQ(rows(panel).size(), 10u);
}

}  // namespace
}  // namespace motorua
