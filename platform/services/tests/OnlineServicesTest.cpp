// The services client against the real motorua-services on loopback: sign-in kept per
// profile, the lobby calls and their typed failures, time-outs, token renewal and the
// connectivity probe's outcomes over HTTP and HTTPS.

#include "platform/services/OnlineServices.h"

#include <gtest/gtest.h>
#include <httplib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

#include "testkit/ServicesProcess.h"

namespace motorua {
namespace {

namespace fs = std::filesystem;
using motorua::test::ServicesProcess;
using Outcome = HttpGetResult::Outcome;

// Fixture that runs a real services process and any number of devices against it. Call
// startServer() first: device() takes its default address from the server. Each test works in a
// scratch folder named after itself, which the server and the profiles share.
class Services : public ::testing::Test {
 protected:
  motorua::test::ScratchDir scratch{
      "motorua-client-" +
      std::string(::testing::UnitTest::GetInstance()->current_test_info()->name())};
  // Refers into scratch, so it has to stay declared after it.
  const fs::path& dir = scratch.path;

  void startServer(std::vector<std::string> args = {}) {
    server = std::make_unique<ServicesProcess>(MOTORUA_SERVICES_BINARY, dir.string(), args);
    ASSERT_TRUE(server->started()) << server->firstLine();
  }

  /// One device: a World whose preference store is `profile` in the test folder.
  struct Device {
    std::unique_ptr<World> world;
    // Points at the system registered with `world`, so it is usable only while that World lives.
    // Moving a Device leaves the World where it is on the heap, and the pointer stays valid.
    OnlineServices* services = nullptr;
  };
  // Two devices with the same profile name use the same files, which is how tests imitate a second
  // run of the game. Settings without an address get the running server's.
  Device device(const std::string& profile, ServicesSettings settings = {}) {
    WorldOptions o;
    o.prefsPath = (dir / profile).string();
    Device d;
    d.world = std::make_unique<World>(o);
    d.services = &d.world->addSystem<OnlineServices>(*d.world);
    if (settings.servicesUrl.empty()) settings.servicesUrl = server->baseUrl();
    d.services->useSettings(settings);
    return d;
  }

  /// Runs frames until the task is done (bounded); the outcome arrives on the main thread.
  template <class T>
  bool pump(World& w, const Task<T>& task, double seconds = 15) {
    // The default of 15 seconds outlasts the default request time-out of 10, so a call that gets
    // no answer can fail by itself before the wait ends. The sleep gives the worker threads real
    // time between frames.
    auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!task.done() && std::chrono::steady_clock::now() < until) {
      w.frame();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return task.done();
  }
  template <class T>
  T await(Device& d, Task<T> task) {
    // await_resume() hands over the value or rethrows the task's failure, so an unexpected service
    // error fails the test with its own message.
    EXPECT_TRUE(pump(*d.world, task));
    return task.await_resume();
  }
  void await(Device& d, Task<void> task) {
    EXPECT_TRUE(pump(*d.world, task));
    task.await_resume();
  }
  Device signedIn(const std::string& profile, ServicesSettings settings = {}) {
    Device d = device(profile, settings);
    await(d, d.services->initialize());
    await(d, d.services->signInAnonymously());
    return d;
  }
  /// How many of the services' request lines start with `prefix`, once `expected` have come
  /// (or after a while): a line is written only after its answer has gone.
  int countLines(const std::string& prefix, int expected) {
    // With `expected` at 0 the condition holds at once and nothing is waited for. Such a count
    // means something only after an earlier count has waited for the lines in question.
    auto count = [&](const std::vector<std::string>& lines) {
      return int(std::count_if(lines.begin(), lines.end(),
                               [&](const std::string& l) { return l.starts_with(prefix); }));
    };
    return count(
        server->linesWhen([&](const auto& lines) { return count(lines) >= expected; }, 10));
  }
  /// The failure of a finished task as "Type reason: message".
  template <class T>
  std::string failureOf(Device& d, Task<T> task) {
    // The type is part of the text because one reason can come from several services:
    // "unreachable" is expected below from sign-in, lobby and relay alike.
    if (!pump(*d.world, task)) return "pending";
    try {
      task.await_resume();
    } catch (const AuthError& e) {
      return "AuthError " + e.reason() + ": " + e.what();
    } catch (const LobbyServiceError& e) {
      return "LobbyServiceError " + e.reason() + ": " + e.what();
    } catch (const RelayServiceError& e) {
      return "RelayServiceError " + e.reason() + ": " + e.what();
    }
    return "ok";
  }

  // Null until startServer(). Declared last, so it is destroyed before the scratch folder it works
  // in.
  std::unique_ptr<ServicesProcess> server;
};

TEST_F(Services, SignInIsKeptPerProfileAndASecondSignInIsRefused) {
  startServer();
  Device a = device("a.json");
  EXPECT_EQ(failureOf(a, a.services->signInAnonymously()),
            "AuthError not_initialized: the online services are not initialised");
  await(a, a.services->initialize());
  EXPECT_FALSE(a.services->isSignedIn());
  Task<void> signIn = a.services->signInAnonymously();
  // Tasks complete at the start of a frame and none has run since the call, so this holds however
  // fast the server answers.
  EXPECT_FALSE(signIn.done()) << "the call runs while frames go on";
  await(a, signIn);
  ASSERT_TRUE(a.services->isSignedIn());
  std::string id = a.services->playerId();
  EXPECT_EQ(id.size(), 32u);

  EXPECT_EQ(failureOf(a, a.services->signInAnonymously()),
            "AuthError already_signed_in: a player is already signed in");
  EXPECT_TRUE(a.services->isSignedIn());
  EXPECT_EQ(a.services->playerId(), id) << "the failed second sign-in keeps the first";

  // The sign-in is kept beside the preference store, under its name plus ".player". Mode 0600 lets
  // only the owner read or write it.
  fs::path credential = dir / "a.json.player";
  struct stat st {};
  ASSERT_EQ(::stat(credential.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600);

  // A second World on the same profile while the first still lives: it can only have learnt the id
  // through the kept file.
  Device again = signedIn("a.json");
  EXPECT_EQ(again.services->playerId(), id) << "the same profile is the same player";
  Device other = signedIn("b.json");
  EXPECT_NE(other.services->playerId(), id) << "another profile is another player";
  for (const std::string& line : server->lines())
    EXPECT_EQ(line.find(id), std::string::npos) << "no player id in a request line: " << line;
}

TEST_F(Services, LobbyCallsWithTheirTypedFailures) {
  startServer();
  // Three players for a room of two seats: the host and the guest fill it, and the late one is
  // turned away.
  Device host = signedIn("host.json"), guest = signedIn("guest.json"), late = signedIn("late.json");
  CreateRoomOptions options;
  // One entry of each kind: the query must hide the member-only START_KEY and show VERSION, and
  // joining must then reveal START_KEY.
  options.data["START_KEY"] = {"CODE-1", DataVisibility::Member};
  options.data["VERSION"] = {"1.0", DataVisibility::Public};
  // The name ends in a zero-width space, which has to survive the JSON in both directions.
  Room made = await(host, host.services->createRoom("Sala\u200b", 2, options));
  EXPECT_EQ(made.hostId, host.services->playerId());
  EXPECT_EQ(made.playerCount, 1);

  QueryOptions q;
  // The default filter is availableSlots gt -1, which also holds for a full room, and the default
  // order is newest first. Here one slot is free, and 1 > -1 lets the room through.
  q.filters = {QueryFilter{}};
  q.order = {QueryOrder{}};
  QueryResponse page = await(guest, guest.services->queryRooms(q));
  ASSERT_EQ(page.results.size(), 1u);
  EXPECT_EQ(page.results[0].name, "Sala\u200b");
  EXPECT_EQ(page.results[0].data.count("START_KEY"), 0u);
  EXPECT_EQ(page.results[0].data.at("VERSION").value, "1.0");
  EXPECT_TRUE(page.results[0].players.empty());
  EXPECT_FALSE(page.continuationToken.empty());
  q.continuationToken = page.continuationToken;
  EXPECT_TRUE(await(guest, guest.services->queryRooms(q)).results.empty())
      << "the last page's token yields an empty page";

  Room joined = await(guest, guest.services->joinRoomById(made.id));
  EXPECT_EQ(joined.data.at("START_KEY").value, "CODE-1");
  EXPECT_EQ(await(guest, guest.services->joinedRooms()), std::vector<std::string>{made.id});

  std::string full = failureOf(late, late.services->joinRoomById(made.id));
  EXPECT_EQ(full, "LobbyServiceError room_full: failed to join: lobby is full");
  // The slashes have to travel percent-encoded, as "no%2Fsuch%2Froom", for the id to stay one path
  // segment. The join's own room_not_found shows that the request reached the right route.
  std::string missing = failureOf(late, late.services->joinRoomById("no/such/room"));
  EXPECT_EQ(missing, "LobbyServiceError room_not_found: failed to join: lobby not found");
  EXPECT_EQ(failureOf(guest, guest.services->sendHeartbeat(made.id)),
            "LobbyServiceError forbidden: only the room's host may send its heartbeat");

  await(host, host.services->sendHeartbeat(made.id));
  // A guest may remove itself; the room lives on, so the host's delete still finds it and only the
  // second delete fails.
  await(guest, guest.services->removePlayer(made.id, guest.services->playerId()));
  await(host, host.services->deleteRoom(made.id));
  EXPECT_EQ(failureOf(host, host.services->deleteRoom(made.id)),
            "LobbyServiceError room_not_found: the room does not exist")
      << "a room that is gone is told apart";
}

TEST_F(Services, TransportFailuresAndTimeOutsAreTheCallsServiceError) {
  startServer();
  Device d = signedIn("d.json");
  // A listener that takes connections and never answers.
  int silent = ::socket(AF_INET, SOCK_STREAM, 0);
  // The port stays 0, so the system picks a free one at bind(); getsockname() below reads which.
  sockaddr_in at{};
  at.sin_family = AF_INET;
  at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(::bind(silent, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
  // The kernel completes connections for a listening socket even though accept() is never called.
  // The client therefore connects and waits for a reply, which gives "timeout" and not
  // "unreachable".
  ASSERT_EQ(::listen(silent, 16), 0);
  socklen_t len = sizeof at;
  ::getsockname(silent, reinterpret_cast<sockaddr*>(&at), &len);
  std::string silentUrl = "http://127.0.0.1:" + std::to_string(ntohs(at.sin_port));

  ServicesSettings slow;
  slow.servicesUrl = silentUrl;
  slow.requestTimeout = 0.5;
  // Shares d.json with the signed-in device, so a kept sign-in already exists. It must not make
  // this device count as signed in when the services do not answer.
  Device stuck = device("d.json", slow);
  await(stuck, stuck.services->initialize());
  EXPECT_EQ(failureOf(stuck, stuck.services->signInAnonymously()),
            "AuthError timeout: the online services did not answer in time");
  EXPECT_FALSE(stuck.services->isSignedIn());

  // Relay calls and their failures, which are the relay's.
  Allocation a = await(d, d.services->createAllocation(4));
  EXPECT_EQ(a.connectionType, "dtls");
  EXPECT_EQ(a.relayPort, server->relayPort());
  EXPECT_FALSE(a.key.empty());
  std::string code = await(d, d.services->getJoinCode(a.allocationId));
  EXPECT_EQ(await(d, d.services->getJoinCode(a.allocationId)), code) << "stable while it lives";
  // An id of 32 characters that was never handed out.
  std::string unknownAllocation = failureOf(d, d.services->getJoinCode(std::string(32, 'f')));
  EXPECT_EQ(unknownAllocation.rfind("RelayServiceError allocation_not_found", 0), 0u)
      << unknownAllocation;
  // The search starts inside the reason and covers the whole message: asking for a code is not
  // joining, and the text must not say it is.
  EXPECT_EQ(unknownAllocation.find("join", 25), std::string::npos) << unknownAllocation;
  std::string badCode = failureOf(d, d.services->joinAllocation("NOPE"));
  EXPECT_EQ(badCode.rfind("RelayServiceError join_code_not_found", 0), 0u) << badCode;
  // "RelayServiceError join_code_not_found" is 37 characters long, so the search starts right
  // after it. From an earlier start the "join" of the reason itself would match.
  EXPECT_NE(badCode.find("join", 37), std::string::npos) << badCode;
  EXPECT_EQ(badCode.find("NOPE"), std::string::npos) << "no code in a message";

  // Polls the task once per frame instead of using pump(), the way a routine may. 20000 frames of
  // at least 200 microseconds allow it 4 seconds or more.
  Task<QueryResponse> polled = d.services->queryRooms({});
  int frames = 0;
  while (!polled.done() && frames < 20000) {
    d.world->frame();
    ++frames;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  EXPECT_TRUE(polled.done());
  EXPECT_EQ(failureMessage(polled), "") << "success reads as no failure";

  // The device signed in while the server was up, so the failures below come from the transport
  // and not from a missing sign-in. Each must still carry the type of the service that was called.
  server->stop();
  Task<Room> join = d.services->joinRoomById(std::string(32, 'a'));
  ASSERT_TRUE(pump(*d.world, join));
  EXPECT_TRUE(join.failed());
  EXPECT_NE(failureMessage(join).find("cannot reach the online services"), std::string::npos);
  EXPECT_EQ(failureOf(d, d.services->getJoinCode("x")).rfind("RelayServiceError unreachable", 0),
            0u);
  EXPECT_EQ(failureOf(d, d.services->deleteRoom("x")).rfind("LobbyServiceError unreachable", 0),
            0u);
  ::close(silent);
}

TEST_F(Services, AnExpiredTokenIsRenewedWithoutChangingThePlayer) {
  startServer({"--access-token-seconds", "1"});
  Device d = signedIn("d.json");
  std::string id = d.services->playerId();
  // More than twice the token's life of one second, so the next call cannot go out on the first
  // token.
  std::this_thread::sleep_for(std::chrono::milliseconds(2100));
  EXPECT_TRUE(await(d, d.services->joinedRooms()).empty());
  Room r = await(d, d.services->createRoom("Sala", 4, {}));
  EXPECT_EQ(r.hostId, id);
  EXPECT_EQ(d.services->playerId(), id);
  // The first sign-in and at least one renewal. It is a lower bound because createRoom may need
  // another if the run is slow.
  EXPECT_GE(countLines("POST /v1/auth/", 2), 2) << "the token was renewed with the credential";
}

// A short-lived token is renewed before it runs out, not after the services turned a call
// away: a call made once nine tenths of its life have passed signs in again first.
TEST_F(Services, AShortLivedTokenIsRenewedBeforeItRunsOut) {
  startServer({"--access-token-seconds", "1"});
  Device d = signedIn("d.json");
  for (int i = 0; i < 3; ++i) {
    // 950 ms lies between the renewal point at 900 ms and the token's end at 1000 ms. A shorter
    // sleep would not call for a renewal, and a longer one would test an expired token instead.
    std::this_thread::sleep_for(std::chrono::milliseconds(950));
    EXPECT_TRUE(await(d, d.services->joinedRooms()).empty());
  }
  // This count has to come first: it waits until all three calls are logged, while the 401 count
  // below does not wait.
  EXPECT_EQ(countLines("GET /v1/lobby/joined ", 3), 3);
  EXPECT_EQ(countLines("GET /v1/lobby/joined 401 ", 0), 0) << "no call went past its token's end";
  EXPECT_EQ(countLines("POST /v1/auth/", 4), 4) << "the sign-in, then a renewal before each call";
}

TEST_F(Services, ProbeOutcomes) {
  startServer();
  // A test server for the replies the services never give.
  httplib::Server odd;
  // The header promises gzip and the body is plain text, so the reply arrives but cannot be
  // decoded.
  odd.Get("/bad-encoding", [](const httplib::Request&, httplib::Response& res) {
    res.set_header("Content-Encoding", "gzip");
    res.set_content("this is not gzip", "text/plain");
  });
  // Atomic because the server's thread sets it while the test's thread reads it.
  std::atomic<bool> slowAnswered = false;
  odd.Get("/slow", [&](const httplib::Request&, httplib::Response& res) {
    std::this_thread::sleep_for(std::chrono::seconds(3));
    res.set_content("late", "text/plain");
    slowAnswered = true;
  });
  // Binding before the thread starts makes the port known here; the loop then waits until the
  // server accepts connections.
  int oddPort = odd.bind_to_any_port("127.0.0.1");
  std::thread oddThread([&] { odd.listen_after_bind(); });
  while (!odd.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  std::string oddUrl = "http://127.0.0.1:" + std::to_string(oddPort);

  ServicesSettings s;
  s.servicesUrl = server->baseUrl();
  // Well under the 3 seconds of /slow, yet long enough for the quick probes to finish first.
  s.probeTimeout = 1;
  Device d = device("d.json", s);
  await(d, d.services->initialize());
  EXPECT_EQ(d.services->probeAddress(), server->baseUrl() + "/");

  struct Case {
    std::string url;
    Outcome outcome;
  };
  // The slow case has to stay last: the checks below treat the last probe as the one still out.
  const Case cases[] = {
      {d.services->probeAddress(), Outcome::Success},
      {server->baseUrl() + "/no/such/page", Outcome::ProtocolError},
      {"http://127.0.0.1:1/", Outcome::ConnectionError},
      {"ftp://127.0.0.1/", Outcome::ConnectionError},
      {oddUrl + "/bad-encoding", Outcome::DataProcessingError},
      {oddUrl + "/slow", Outcome::ConnectionError},  // past the probe's time-out
  };
  // All in flight at once; the quick ones finish while the slow one is still out.
  std::vector<Task<HttpGetResult>> probes;
  for (const Case& c : cases) probes.push_back(d.services->httpGet(c.url));
  for (std::size_t i = 0; i + 1 < probes.size(); ++i) ASSERT_TRUE(pump(*d.world, probes[i]));
  EXPECT_FALSE(probes.back().done()) << "several probes are in flight together";
  ASSERT_TRUE(pump(*d.world, probes.back()));
  EXPECT_FALSE(slowAnswered) << "the slow probe gave up before the answer came";
  // Results are compared by index, as probes[i] was started from cases[i].
  for (std::size_t i = 0; i < probes.size(); ++i) {
    HttpGetResult r = probes[i].await_resume();
    EXPECT_EQ(r.outcome, cases[i].outcome) << cases[i].url << ": " << r.error;
  }
  // stop() ends the listening loop; without it join() would wait for ever. Both must happen before
  // `odd` and `slowAnswered` go out of scope, since the thread uses them.
  odd.stop();
  oddThread.join();
}

TEST_F(Services, ProbeChecksCertificatesAgainstTheConfiguredAuthority) {
  std::string cert = (dir / "cert.pem").string(), key = (dir / "key.pem").string();
  ASSERT_TRUE(motorua::test::makeTestCertificate(dir));
  startServer({"--cert", cert, "--key", key});
  ASSERT_EQ(server->scheme(), "https");

  ServicesSettings trusting;
  trusting.servicesUrl = server->baseUrl();
  // The server's own certificate doubles as the authority to trust, so no other is needed for the
  // check to pass.
  trusting.caFile = cert;
  Device ok = signedIn("ok.json", trusting);
  EXPECT_TRUE(ok.services->isSignedIn()) << "sign-in over HTTPS";
  EXPECT_EQ(await(ok, ok.services->httpGet(ok.services->probeAddress())).outcome, Outcome::Success);

  // caFile stays empty, which means the system's certificates, and the test's is not among them.
  // The handshake fails before any HTTP status, hence a connection error for the probe and
  // "unreachable" for the sign-in.
  ServicesSettings systemOnly;
  systemOnly.servicesUrl = server->baseUrl();
  Device refused = device("refused.json", systemOnly);
  await(refused, refused.services->initialize());
  HttpGetResult r = await(refused, refused.services->httpGet(refused.services->probeAddress()));
  EXPECT_EQ(r.outcome, Outcome::ConnectionError) << "a certificate nobody vouches for";
  EXPECT_EQ(
      failureOf(refused, refused.services->signInAnonymously()).rfind("AuthError unreachable", 0),
      0u);
}

TEST(ServicesSettingsFile, ReadsContentAndTakesTheEnvironmentsAddress) {
  // The process id keeps test runs going on at the same time out of each other's folder.
  auto root = fs::temp_directory_path() / ("motorua-settings-" + std::to_string(::getpid()));
  fs::create_directories(root);
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // next load. Each write replaces the previous content.
  auto write = [&](const std::string& text) { std::ofstream(root / "services.json") << text; };
  write(R"({"servicesUrl": "https://services.example:7780", "probeTimeout": 8})");
  ::unsetenv("MOTORUA_SERVICES_URL");
  auto s = loadServicesSettings(root.string());
  ASSERT_TRUE(s) << s.error();
  EXPECT_EQ(s->servicesUrl, "https://services.example:7780");
  ::setenv("MOTORUA_SERVICES_URL", "http://127.0.0.1:9", 1);
  EXPECT_EQ(loadServicesSettings(root.string())->servicesUrl, "http://127.0.0.1:9");
  ::unsetenv("MOTORUA_SERVICES_URL");
  // In turn: a scheme that is not http(s), an address that is not a string, a time-out of 0, an
  // unknown entry, and an array where an object belongs. The variable had to be unset first, or
  // its address would replace the file's and the first case would load.
  for (const char* bad : {R"({"servicesUrl": "file:///etc/passwd"})", R"({"servicesUrl": 5})",
                          R"({"servicesUrl": "http://a", "probeTimeout": 0})",
                          R"({"servicesUrl": "http://a", "extra": 1})", "[]"}) {
    write(bad);
    EXPECT_FALSE(loadServicesSettings(root.string())) << bad;
  }
  // Loads the settings file in the game's content folder, so a mistake made there fails here.
  EXPECT_TRUE(loadServicesSettings(MOTORUA_CONTENT_DIR)) << "the game's own settings";
  fs::remove_all(root);
}

}  // namespace
}  // namespace motorua
