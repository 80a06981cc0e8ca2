// Start-up against the real motorua-services: the anonymous sign-in, and the connectivity
// notice following the services' reachability.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/core/GameObject.h"
#include "platform/services/OnlineServices.h"
#include "session/Initialize.h"
#include "session/NetWorkChecker.h"
#include "session/tests/SessionContent.h"
#include "testkit/ServicesProcess.h"
#include "testkit/TestKit.h"

namespace motorua {
namespace {

namespace fs = std::filesystem;
using motorua::test::ServicesProcess;

// Each test gets a services process and a data directory of its own, so no account or stored state
// passes from one test to the other.
class ServicesStart : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep test programs that run side by side out of each
    // other's directories. Leftovers under a reused process id are removed before the start.
    dir = fs::temp_directory_path() /
          ("motorua-start-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    server = std::make_unique<ServicesProcess>(MOTORUA_SERVICES_BINARY, dir.string());
    ASSERT_TRUE(server->started()) << server->firstLine();
    ServicesSettings settings;
    settings.servicesUrl = server->baseUrl();
    settings.probeTimeout = 2;
    world.addSystem<OnlineServices>(world).useSettings(settings);
  }
  void TearDown() override {
    // The process is stopped before its directory is deleted. In the notice test it has already
    // been stopped once by then.
    if (server) server->stop();
    fs::remove_all(dir);
  }
  // Answers are waited for in frames of no time, so a slow HTTP call does not use up the virtual
  // seconds the tests measure.
  void frame() {
    world.frame();
    test::answerCalls({&world});
  }
  // The seconds are virtual. The last check after the loop catches a condition that came true in
  // the final frame.
  bool until(const std::function<bool()>& done, double seconds) {
    double end = world.time() + seconds;
    while (world.time() < end)
      if (done())
        return true;
      else
        frame();
    return done();
  }

  fs::path dir;
  std::unique_ptr<ServicesProcess> server;
  World world;
};

TEST_F(ServicesStart, InitializeSignsInOnceAndASecondRunKeepsThatSignIn) {
  OnlineServices& svc = *world.system<OnlineServices>();
  world.createObject("Init").addComponent<Initialize>();
  ASSERT_TRUE(until([&] { return svc.isSignedIn(); }, 10));
  std::string id = svc.playerId();
  EXPECT_FALSE(id.empty());
  world.createObject("Init2").addComponent<Initialize>();
  // Waiting for isSignedIn() would prove nothing here, since it is already true. The logged error
  // shows that the second run has made its attempt, and only then is the id compared.
  ASSERT_TRUE(until([&] { return world.log().contains("signed in", LogLevel::Error); }, 10));
  EXPECT_TRUE(svc.isSignedIn());
  EXPECT_EQ(svc.playerId(), id);
}

TEST_F(ServicesStart, TheNoticeFollowsTheLastProbeEveryTenSeconds) {
  GameObject& notice = world.createObject("SemInternet");
  auto& checker = world.createObject("Checker").addComponent<NetWorkChecker>();
  checker.textDebug = &notice;
  // Until the first probe, at 10 s, the notice stays as the scene has it.
  until([] { return false; }, 9.9);
  EXPECT_TRUE(notice.activeSelf());
  EXPECT_FALSE(checker.InternetON);
  // Well before the next probe at 20 s, so this is the first probe's answer.
  ASSERT_TRUE(until([&] { return !notice.activeSelf(); }, 3)) << "the services answer";
  EXPECT_TRUE(checker.InternetON);
  server->stop();
  double stopped = world.time();
  // A probe can be up to ten seconds away when the services stop, so the wait allows 12 s and the
  // check below accepts at most 11: one full interval and a second for the failure to show.
  ASSERT_TRUE(until([&] { return notice.activeSelf(); }, 12)) << "the services are gone";
  EXPECT_FALSE(checker.InternetON);
  EXPECT_LE(world.time() - stopped, 11);
}

}  // namespace
}  // namespace motorua
